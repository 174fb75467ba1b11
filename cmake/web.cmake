# The WebAssembly build's page: typea.wasm with its blocking imports made
# asynchronous by binaryen's Asyncify (wasi_snapshot_preview1.fd_read, the
# reads of standard input, and typea.wait_key, the key wait), and the page
# in ${CMAKE_BINARY_DIR}/web: index.html, typea.js, the module as a script
# (typea-wasm.js: the page opens from file:// too, where it could not fetch
# it), and xterm.js with its style sheet (from npm: web/package-lock.json).
find_program(TYPEA_WASM_OPT wasm-opt REQUIRED)
set(xterm ${PROJECT_SOURCE_DIR}/web/node_modules/@xterm/xterm)
if(NOT EXISTS ${xterm}/lib/xterm.js)
    message(FATAL_ERROR "xterm.js is missing: npm ci in web/ (scripts/install-deps wasm)")
endif()
set(web ${CMAKE_BINARY_DIR}/web)
set(async_wasm ${CMAKE_BINARY_DIR}/typea-async.wasm)
add_custom_command(OUTPUT ${async_wasm}
    COMMAND ${TYPEA_WASM_OPT} $<TARGET_FILE:typea> --asyncify
        --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read,typea.wait_key
        -O2 --strip-debug --strip-producers -o ${async_wasm}
    DEPENDS typea
    COMMENT "Asyncify: typea-async.wasm")
add_custom_command(OUTPUT ${web}/typea-wasm.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/embed-wasm ${async_wasm} ${web}/typea-wasm.js
    DEPENDS ${async_wasm} ${CMAKE_CURRENT_LIST_DIR}/embed-wasm
    COMMENT "The page's module: typea-wasm.js")
set(page_files)
foreach(file ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/typea.js ${xterm}/lib/xterm.js
        ${xterm}/css/xterm.css ${xterm}/LICENSE)
    cmake_path(GET file FILENAME name)
    if(name STREQUAL "LICENSE")
        set(name xterm-LICENSE.txt)
    endif()
    add_custom_command(OUTPUT ${web}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${web}/${name}
        DEPENDS ${file})
    list(APPEND page_files ${web}/${name})
endforeach()
add_custom_target(typea_web ALL DEPENDS ${web}/typea-wasm.js ${page_files})
