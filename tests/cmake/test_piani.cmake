# Configures small projects that use the floors of cmake/QuillmereHelpers.cmake and checks
# that a link downwards passes while a link upwards or sideways fails the configuration, and
# that a header of a folder not linked is not found.
# Run: cmake -DHELPERS=<QuillmereHelpers.cmake> -DLAVORO=<empty folder> -P test_piani.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT HELPERS OR NOT LAVORO)
  message(FATAL_ERROR "servono -DHELPERS e -DLAVORO")
endif()
file(REMOVE_RECURSE ${LAVORO})

# One project: floors basso < "lato_a lato_b" < alto, each folder with one library;
# `collegamenti` lists "libreria:dipendenza" pairs.
function(configura nome collegamenti esito uscita)
  set(dir ${LAVORO}/${nome})
  file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(piani LANGUAGES C)
include(${HELPERS})
add_library(quillmere_settings INTERFACE)
quillmere_piani(basso \"lato_a lato_b\" alto)
foreach(c basso lato_a lato_b alto)
  add_subdirectory(src/\${c})
endforeach()
")
  foreach(c basso lato_a lato_b alto)
    file(WRITE ${dir}/src/${c}/vuoto.c "int ${c}(void) { return 0; }\n")
    file(WRITE ${dir}/src/${c}/CMakeLists.txt "quillmere_core_library(lib_${c} vuoto.c)\n")
  endforeach()
  file(WRITE ${dir}/src/alto/sotto/vuoto.c "int alto_sotto(void) { return 0; }\n")
  file(WRITE ${dir}/src/alto/sotto/CMakeLists.txt "quillmere_core_library(lib_alto_sotto vuoto.c)\n")
  file(APPEND ${dir}/src/alto/CMakeLists.txt "add_subdirectory(sotto)\n")
  foreach(coppia IN LISTS collegamenti)
    string(REPLACE ":" ";" coppia "${coppia}")
    list(GET coppia 0 da)
    list(GET coppia 1 a)
    file(APPEND ${dir}/CMakeLists.txt "target_link_libraries(lib_${da} PUBLIC lib_${a})\n")
  endforeach()
  file(APPEND ${dir}/CMakeLists.txt "quillmere_verifica_piani()\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${esito} ${rc} PARENT_SCOPE)
  set(${uscita} "${out}${err}" PARENT_SCOPE)
endfunction()

set(fallimenti "")
# name | links | expected: "ok" or the library named in the refusal
set(casi
  "in_giu|alto:lato_a,lato_a:basso,lato_b:basso,alto_sotto:alto|ok"
  "stessa_cartella|alto:alto_sotto,alto_sotto:basso|ok"
  "in_su|basso:alto|lib_basso"
  "in_su_attraverso|lato_a:alto_sotto|lib_lato_a"
  "di_lato|lato_a:lato_b|lib_lato_a"
  "in_su_indiretto|basso:lato_b,lato_b:basso|lib_basso"
)
foreach(caso IN LISTS casi)
  string(REPLACE "|" ";" parti "${caso}")
  list(GET parti 0 nome)
  list(GET parti 1 collegamenti)
  list(GET parti 2 atteso)
  string(REPLACE "," ";" collegamenti "${collegamenti}")
  configura(${nome} "${collegamenti}" rc out)
  if(atteso STREQUAL "ok")
    if(NOT rc EQUAL 0)
      list(APPEND fallimenti "${nome}: rifiutato senza motivo:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND fallimenti "${nome}: accettato, doveva fallire")
  elseif(NOT out MATCHES "La libreria ${atteso} \\(src/[a-z_]+\\) non deve dipendere da")
    list(APPEND fallimenti "${nome}: fallito per un altro motivo:\n${out}")
  endif()
endforeach()

# A library in a folder without a floor is refused too.
configura(senza_piano "" rc out)
file(WRITE ${LAVORO}/senza_piano/src/fuori/vuoto.c "int fuori(void) { return 0; }\n")
file(WRITE ${LAVORO}/senza_piano/src/fuori/CMakeLists.txt "quillmere_core_library(lib_fuori vuoto.c)\n")
file(APPEND ${LAVORO}/senza_piano/CMakeLists.txt "add_subdirectory(src/fuori)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${LAVORO}/senza_piano -B ${LAVORO}/senza_piano/build
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT "${out}${err}" MATCHES "src/fuori della libreria lib_fuori non sta su nessun piano")
  list(APPEND fallimenti "senza_piano: ${out}${err}")
endif()

# Includes follow links: a folder's headers are found only by the libraries that link one of
# its libraries, so including them without the link does not compile.
function(compila nome sorgente_basso esito uscita)
  configura(${nome} "alto:basso" rc out)
  set(dir ${LAVORO}/${nome})
  file(WRITE ${dir}/src/alto/alto.h "#pragma once\nint alto(void);\n")
  file(WRITE ${dir}/src/basso/basso.h "#pragma once\nint basso(void);\n")
  file(WRITE ${dir}/src/alto/vuoto.c "#include \"basso/basso.h\"\nint alto(void) { return basso(); }\n")
  file(WRITE ${dir}/src/basso/vuoto.c "${sorgente_basso}")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${esito} ${rc} PARENT_SCOPE)
  set(${uscita} "${out}${err}" PARENT_SCOPE)
endfunction()
compila(include_in_giu "int basso(void) { return 0; }\n" rc out)
if(NOT rc EQUAL 0)
  list(APPEND fallimenti "include_in_giu: non compila:\n${out}")
endif()
compila(include_in_su "#include \"alto/alto.h\"\nint basso(void) { return 0; }\n" rc out)
if(rc EQUAL 0 OR NOT out MATCHES "alto/alto.h")
  list(APPEND fallimenti "include_in_su: doveva non compilare:\n${out}")
endif()

if(fallimenti)
  string(JOIN "\n" testo ${fallimenti})
  message(FATAL_ERROR "${testo}")
endif()
message(STATUS "piani: tutti i casi come attesi")
