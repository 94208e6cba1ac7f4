# The end of the sections' code (sections_begin.ps1).
}
