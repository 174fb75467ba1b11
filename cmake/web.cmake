# The WebAssembly build's page: typea.wasm with its blocking imports made
# asynchronous by binaryen's Asyncify (wasi_snapshot_preview1.fd_read, the
# reads of standard input, and typea.wait_key, the key wait), and the page
# in ${CMAKE_BINARY_DIR}/web: index.html with style.css, typea.js,
# key_rule.js, picture.js, the module as a script (typea-wasm.js: the page
# opens from file:// too, where it could not fetch it), and what makes it an
# installable app that runs offline: manifest.webmanifest, its icons and the
# service worker sw.js.
find_program(TYPEA_WASM_OPT wasm-opt REQUIRED)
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
# The service worker keeps the files under a name of this version's own.
configure_file(${PROJECT_SOURCE_DIR}/web/sw.js.in ${web}/sw.js @ONLY)
set(page_files)
foreach(name index.html style.css typea.js key_rule.js picture.js manifest.webmanifest icon.svg icon-192.png
        icon-512.png)
    set(file ${PROJECT_SOURCE_DIR}/web/${name})
    add_custom_command(OUTPUT ${web}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${web}/${name}
        DEPENDS ${file})
    list(APPEND page_files ${web}/${name})
endforeach()
add_custom_target(typea_web ALL DEPENDS ${web}/typea-wasm.js ${page_files})
