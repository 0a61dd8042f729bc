# placeholder: being written
function(bravik_add_resources program)
    add_library(${program}_resources INTERFACE)
endfunction()
