# Writes the scripts INPUTS, one after another, into OUTPUT: the page's one
# script.
#   cmake -DOUTPUT=FILE -DINPUTS="A|B|..." -P join-scripts.cmake
string(REPLACE "|" ";" inputs "${INPUTS}")
set(joined "")
foreach(input IN LISTS inputs)
    file(READ ${input} text)
    get_filename_component(name ${input} NAME)
    string(APPEND joined "// ---- ${name}\n${text}\n")
endforeach()
file(WRITE ${OUTPUT} "${joined}")
