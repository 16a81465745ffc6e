# Shared build settings for the project's own targets.

if(VX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors for our code, not for generated moc files or third-party headers.
function(vx_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
        -Wno-error=deprecated-declarations)
endfunction()

# vx_add_test(NAME name SOURCES files... LIBS libs... [GUI] [DBUS])
# A Qt Test executable registered with ctest. GUI tests get the label "gui" and run on an Xvfb of
# their own;
# DBUS tests run on a session bus of their own (dbus-run-session).
function(vx_add_test)
    cmake_parse_arguments(T "GUI;DBUS" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    vx_warnings(${T_NAME})
    set(command $<TARGET_FILE:${T_NAME}>)
    if(T_DBUS)
        list(PREPEND command dbus-run-session --)
    endif()
    # Each GUI suite on a display of its own: windows, popups and focus of suites that ctest runs
    # at once never meet.
    if(T_GUI)
        list(PREPEND command ${CMAKE_SOURCE_DIR}/tests/support/own-display.sh)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${command})
    set(env "VX_BIN_DIR=${VX_BIN_DIR}")
    if(T_GUI)
        set_tests_properties(${T_NAME} PROPERTIES LABELS gui)
        list(APPEND env "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# vx_add_bench(NAME name SOURCES files... LIBS libs...)
# A benchmark program; it prints "figure: NAME VALUE UNIT" lines and `vx bench` runs it.
function(vx_add_bench)
    cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${B_NAME} ${B_SOURCES})
    set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
    vx_warnings(${B_NAME})
endfunction()

# vx_folder_sources(LIB lib [WINDOWS module...] [EXCLUDE file...])
# Adds the calling folder's sources to `lib`, except its window modules: the modules named in
# WINDOWS (a module is NAME.cpp with NAME.h) go to vx_forms when the GUI is built. A named module
# without its file stops the configuration. EXCLUDE names files left to the caller.
function(vx_folder_sources)
    cmake_parse_arguments(S "" "LIB" "WINDOWS;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(file IN LISTS S_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    set(forms)
    foreach(module IN LISTS S_WINDOWS)
        set(found FALSE)
        foreach(ext cpp h)
            set(file ${CMAKE_CURRENT_SOURCE_DIR}/${module}.${ext})
            if(EXISTS ${file})
                list(APPEND forms ${file})
                set(found TRUE)
            endif()
        endforeach()
        if(NOT found)
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no window module ${module}")
        endif()
    endforeach()
    list(REMOVE_ITEM sources ${forms})
    target_sources(${S_LIB} PRIVATE ${sources})
    if(VX_WITH_GUI AND forms)
        target_sources(vx_forms PRIVATE ${forms})
    endif()
endfunction()
