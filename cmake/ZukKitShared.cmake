# The toolkit as one shared library, libzukkit.so.MAJOR: its layer
# archives (compiled as position-independent code, so that the archives
# themselves link into shared objects too) taken in whole. Only the public
# API is exported: the names listed in cmake/zukkit.symbols, which the
# linker's version script is made from; everything else, the machine's
# inside and both backends included, stays local. tests/install's
# exported-symbols test compares what the library exports with the list.
# zukkit and every library it links (cmake/layers.txt), the toolkit first.
set(ZUKKIT_LAYERS zukkit)
set(next zukkit)
while(next)
    list(POP_FRONT next library)
    foreach(used ${ZUK_LIBRARY_${library}_USES})
        if(NOT used IN_LIST ZUKKIT_LAYERS)
            list(APPEND ZUKKIT_LAYERS ${used})
            list(APPEND next ${used})
        endif()
    endforeach()
endwhile()
set_target_properties(${ZUKKIT_LAYERS} PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(ZUKKIT_SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/zukkit.symbols)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZUKKIT_SYMBOLS})
file(STRINGS ${ZUKKIT_SYMBOLS} symbols REGEX "^[^#]")
set(script "/* Made from cmake/zukkit.symbols: the toolkit's public API. */\n{\n  global:\n    extern \"C++\" {\n")
foreach(symbol ${symbols})
    string(APPEND script "      \"${symbol}\";\n")
endforeach()
string(APPEND script "    };\n  local: *;\n};\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/zukkit.ver CONTENT "${script}" @ONLY)

add_library(zukkitshared SHARED ${CMAKE_CURRENT_LIST_DIR}/zukkitshared.cpp)
# The archives by file, whole, then what they link themselves.
set(archives)
set(includes $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/generated>)
foreach(layer ${ZUKKIT_LAYERS})
    list(APPEND archives $<TARGET_FILE:${layer}>)
    list(APPEND includes $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/layers/${layer}>)
endforeach()
add_dependencies(zukkitshared ${ZUKKIT_LAYERS})
target_link_libraries(zukkitshared PRIVATE -Wl,--whole-archive ${archives}
                      -Wl,--no-whole-archive SDL2::SDL2 PNG::PNG PkgConfig::ADPLUG
                      PkgConfig::INIH PkgConfig::SAMPLERATE Threads::Threads)
target_include_directories(zukkitshared INTERFACE ${includes} $<INSTALL_INTERFACE:include/zuk>)
target_compile_features(zukkitshared INTERFACE cxx_std_20)
target_link_options(zukkitshared PRIVATE "LINKER:--version-script=${PROJECT_BINARY_DIR}/zukkit.ver"
                    "LINKER:--no-undefined")
set_target_properties(zukkitshared PROPERTIES
    OUTPUT_NAME zukkit VERSION ${ZUKKIT_VERSION} SOVERSION ${ZUKKIT_SOVERSION}
    LINK_DEPENDS ${PROJECT_BINARY_DIR}/zukkit.ver
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib
    EXPORT_NAME zukkit-shared)
set_target_properties(zukkit PROPERTIES EXPORT_NAME zukkit-static)
add_library(zukkit::zukkit-shared ALIAS zukkitshared)
add_library(zukkit::zukkit-static ALIAS zukkit)
# Inside another project (add_subdirectory) its programs link the archives:
# the shared library is built only when asked for.
if(NOT PROJECT_IS_TOP_LEVEL)
    set_target_properties(zukkitshared PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
