# The service worker, sw.js, from web/sw.js.in, once the page's files are
# built: each file's SHA-256, which the worker checks what it fetches
# against, and the version it keeps them under, the project's version with
# the first digits of a digest of them all (so that a page built anew is a
# new version, and the browser, finding sw.js changed, fetches it).
#   cmake -DTEMPLATE=sw.js.in -DOUTPUT=sw.js -DFOLDER=web -DFILES=a|b|c -DVERSION=1.0 -P service-worker.cmake
string(REPLACE "|" ";" names "${FILES}")
set(entries)
set(whole "")
foreach(name IN LISTS names)
    file(SHA256 ${FOLDER}/${name} digest)
    list(APPEND entries "    \"${name}\": \"${digest}\"")
    string(APPEND whole "${name} ${digest}\n")
endforeach()
string(SHA256 whole_digest "${whole}")
string(SUBSTRING ${whole_digest} 0 12 short)
set(TYPEA_PAGE_VERSION "${VERSION}-${short}")
string(JOIN ",\n" body ${entries})
set(TYPEA_PAGE_DIGESTS "{\n${body},\n}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
