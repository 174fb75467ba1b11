# The WebAssembly build's page: typea.wasm with its blocking imports made
# asynchronous by binaryen's Asyncify (wasi_snapshot_preview1.fd_read, the
# reads of standard input, and typea.wait_key, the key wait), and the page
# in ${CMAKE_BINARY_DIR}/web: index.html with style.css, its scripts, the
# module as a script (typea-wasm.js: the page opens from file:// too, where
# it could not fetch it), and what makes it an installable app that runs
# offline: manifest.webmanifest, its icons and the service worker sw.js.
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
# The page's files, named here once: copied from web/, the two made above
# and below added; the service worker keeps them all, the package check
# looks for them all (page-files.txt, beside the page's folder).
set(page_sources index.html style.css wasi_run.js key_rule.js picture.js log.js line.js kept_runs.js typea.js
    manifest.webmanifest icon.svg icon-192.png icon-512.png)
set(page_files)
foreach(name ${page_sources})
    set(file ${PROJECT_SOURCE_DIR}/web/${name})
    add_custom_command(OUTPUT ${web}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${web}/${name}
        DEPENDS ${file})
    list(APPEND page_files ${web}/${name})
endforeach()
# The service worker keeps the files under a name of this version's own.
set(kept_files ${page_sources} typea-wasm.js)
list(TRANSFORM kept_files PREPEND "\"")
list(TRANSFORM kept_files APPEND "\"")
string(JOIN ", " TYPEA_PAGE_FILES ${kept_files})
configure_file(${PROJECT_SOURCE_DIR}/web/sw.js.in ${web}/sw.js @ONLY)
string(REPLACE ";" "\n" page_list "${page_sources};typea-wasm.js;sw.js")
file(WRITE ${CMAKE_BINARY_DIR}/page-files.txt "${page_list}\n")
add_custom_target(typea_web ALL DEPENDS ${web}/typea-wasm.js ${page_files})
