# The WebAssembly build's page: typea.wasm with its blocking imports made
# asynchronous by binaryen's Asyncify (wasi_snapshot_preview1.fd_read, the
# reads of standard input, and typea.wait_key, the key wait), and the page
# in ${CMAKE_BINARY_DIR}/web: index.html with style.css; typea.js, the
# page's ES modules (web/*.js) bundled by esbuild into one classic script
# with the module in it as a string of its bytes (bundle-page.mjs: the page
# opens from file:// too, where it could not fetch it; one script starts
# sooner than several), and beside the page's folder the bundler's
# metafile, page-graph.json (the rooms and their imports); and what makes
# it an installable app that runs offline: manifest.webmanifest, its icons
# and the service worker sw.js.
find_program(TYPEA_WASM_OPT wasm-opt REQUIRED)
find_program(TYPEA_NODE node REQUIRED)
set(web ${CMAKE_BINARY_DIR}/web)
set(async_wasm ${CMAKE_BINARY_DIR}/typea-async.wasm)
add_custom_command(OUTPUT ${async_wasm}
    COMMAND ${TYPEA_WASM_OPT} $<TARGET_FILE:typea> --asyncify
        --pass-arg=asyncify-imports@wasi_snapshot_preview1.fd_read,typea.wait_key
        -O2 --strip-debug --strip-producers -o ${async_wasm}
    DEPENDS typea
    COMMENT "Asyncify: typea-async.wasm")
# The page's files, named here once; the service worker keeps them all, the
# package check looks for them all (page-files.txt, beside the page's
# folder). The script's entry is page.js; the bundler follows its imports.
file(GLOB page_modules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*.js)
add_custom_command(OUTPUT ${web}/typea.js ${CMAKE_BINARY_DIR}/page-graph.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web}
    COMMAND ${TYPEA_NODE} ${CMAKE_CURRENT_LIST_DIR}/bundle-page.mjs ${web}/typea.js
        ${CMAKE_BINARY_DIR}/page-graph.json ${async_wasm} ${PROJECT_SOURCE_DIR}/web/page.js
    DEPENDS ${async_wasm} ${page_modules} ${CMAKE_CURRENT_LIST_DIR}/bundle-page.mjs
        ${PROJECT_SOURCE_DIR}/web/package-lock.json
    COMMENT "The page's script: typea.js"
    VERBATIM)
set(page_copies index.html style.css manifest.webmanifest icon.svg icon-192.png icon-512.png)
set(page_files ${web}/typea.js)
foreach(name ${page_copies})
    set(file ${PROJECT_SOURCE_DIR}/web/${name})
    add_custom_command(OUTPUT ${web}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${web}/${name}
        DEPENDS ${file})
    list(APPEND page_files ${web}/${name})
endforeach()
# The service worker keeps the files under a name of this version's own.
set(kept_files ${page_copies} typea.js)
list(TRANSFORM kept_files PREPEND "\"")
list(TRANSFORM kept_files APPEND "\"")
string(JOIN ", " TYPEA_PAGE_FILES ${kept_files})
configure_file(${PROJECT_SOURCE_DIR}/web/sw.js.in ${web}/sw.js @ONLY)
string(REPLACE ";" "\n" page_list "${page_copies};typea.js;sw.js")
file(WRITE ${CMAKE_BINARY_DIR}/page-files.txt "${page_list}\n")
add_custom_target(typea_web ALL DEPENDS ${page_files})
