# Writes the collector script as the program carries it: the files INPUTS
# (separated by |) joined in that order, with their whole-line comments,
# blank lines and leading white space removed, except the opening comment
# block (the script's promises to the people who run it), which stays whole
# for anyone reviewing the embedded text.
#   cmake -DINPUTS=a.ps1|b.ps1 -DOUTPUT=... -P script_text.cmake
# Lines are handled one by one, so a text that spans lines would be
# changed: here-strings and block comments are refused.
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
file(WRITE ${OUTPUT}.tmp "${header}${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
