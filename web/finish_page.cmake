# Finishes the built page in PAGE (run after the program is linked): the page shell with the
# sizes of the files it downloads, the service worker with this build's version (a hash of the
# files), the manifest and icons, and a brotli and a gzip copy of each file for serve.js.
#   cmake -DSOURCE=web -DPAGE=build-web/page [-DBROTLI=/usr/bin/brotli] [-DGZIP=/usr/bin/gzip] -P finish_page.cmake
set(sizes "")
set(hashes "")
foreach(name sixrooms.js sixrooms.wasm sixrooms.data)
  file(SIZE "${PAGE}/${name}" size)
  file(SHA256 "${PAGE}/${name}" hash)
  string(APPEND sizes "\"${name}\": ${size}, ")
  string(APPEND hashes "${hash}")
endforeach()
foreach(name sixrooms.html sw.js sixrooms.webmanifest)
  file(SHA256 "${SOURCE}/${name}" hash)
  string(APPEND hashes "${hash}")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 version)

file(READ "${SOURCE}/sixrooms.html" html)
string(REGEX REPLACE "/\\*SIXROOMS_FILES\\*/[^\n]*/\\*\\*/" "{${sizes}}" html "${html}")
file(WRITE "${PAGE}/sixrooms.html" "${html}")
file(READ "${SOURCE}/sw.js" worker)
string(REPLACE "@SIXROOMS_VERSION@" "${version}" worker "${worker}")
file(WRITE "${PAGE}/sw.js" "${worker}")
file(COPY "${SOURCE}/sixrooms.webmanifest" "${SOURCE}/icons/icon-192.png"
     "${SOURCE}/icons/icon-512.png" DESTINATION "${PAGE}")

# Pictures are compressed already; the rest is sent precompressed to browsers that take it.
foreach(name sixrooms.html sixrooms.js sixrooms.wasm sixrooms.data sw.js sixrooms.webmanifest)
  if(BROTLI)
    execute_process(COMMAND "${BROTLI}" -f -q 11 -o "${PAGE}/${name}.br" "${PAGE}/${name}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli failed on ${PAGE}/${name}")
    endif()
  endif()
  if(GZIP)
    execute_process(COMMAND "${GZIP}" -9 -n -c "${PAGE}/${name}" OUTPUT_FILE "${PAGE}/${name}.gz"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip failed on ${PAGE}/${name}")
    endif()
  endif()
endforeach()
message(STATUS "page ${PAGE}: version ${version}; ${sizes}")
