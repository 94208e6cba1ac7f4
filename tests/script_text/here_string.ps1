$a = @"
line

after
"@
