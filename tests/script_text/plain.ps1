# A collector part.
$a = 1
