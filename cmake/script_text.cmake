# Writes the collector script as the program carries it: the files INPUTS
# (separated by |) joined in that order, with their whole-line comments,
# blank lines and leading white space removed, except the opening comment
# block (the script's promises to the people who run it), which stays whole
# for anyone reviewing the embedded text.
#   cmake -DINPUTS=a.ps1|b.ps1 -DOUTPUT=... -P script_text.cmake
# Lines are handled one by one, so a text that spans lines would be
# changed: here-strings and block comments are refused.
#
# The shell reads the text from standard input as if it were typed: it runs
# each line that is a whole statement at once, and once a line leaves a
# statement open it gathers lines until an empty one, then runs what it
# gathered (an open statement at the end of the input never runs). So the
# body goes inside "& {" ... "}" followed by an empty line: one statement,
# run whole, with no empty line inside (the stripping leaves none; a string
# that spans lines would lose its empty lines, and the collector tests
# refuse one). The shell decodes its input in the console's code page and
# completes a line holding a tab as the Tab key would, so the text is
# printable ASCII and line feeds only.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(text "")
foreach(input IN LISTS inputs)
  file(READ ${input} part)
  if(part MATCHES "@[\"'][ \t]*\n" OR part MATCHES "<#")
    message(FATAL_ERROR "${input}: here-strings and block comments cannot be stripped line by line")
  endif()
  string(APPEND text "${part}")
endforeach()
string(REGEX MATCH "^(#[^\n]*\n)+" header "${text}")
string(LENGTH "${header}" header_length)
string(SUBSTRING "${text}" ${header_length} -1 body)
string(REGEX REPLACE "\n[ \t]+" "\n" body "\n${body}")
string(REGEX REPLACE "\n#[^\n]*" "" body "${body}")
string(REGEX REPLACE "\n\n+" "\n" body "${body}")
string(REGEX REPLACE "^\n" "" body "${body}")
if(NOT body MATCHES "\n$")
  string(APPEND body "\n")
endif()
set(text "${header}& {\n${body}}\n\n")
if(text MATCHES "[^ -~\n]")
  message(FATAL_ERROR "the collector script holds a character other than printable ASCII and line feeds (a tab, a carriage return or a non-ASCII letter)")
endif()
# The program finds the record as the first line of output that begins
# with "{", so that a line the shell echoed never passes for it.
if(body MATCHES "(^|\n)[{]")
  message(FATAL_ERROR "the collector script holds a line that begins with a brace, which an echo would pass off as the record")
endif()
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
