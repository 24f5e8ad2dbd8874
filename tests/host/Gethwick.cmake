# Host tests of Gethwick: the library loaded by file name, and small programs that a
# test starts (an idle process to count, a host whose output goes to a file).
set(GETHWICK_HOST_SUPPORT ${CMAKE_CURRENT_SOURCE_DIR}/${PLATFORM_TARGET}/HostSupport.cpp)

add_executable(gethwick-idle-process helpers/IdleProcess.cpp)
project_warnings(gethwick-idle-process)
project_static_runtime(gethwick-idle-process)

add_executable(gethwick-put-string-host helpers/PutStringHost.cpp ${GETHWICK_HOST_SUPPORT})
target_include_directories(gethwick-put-string-host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(gethwick-put-string-host PRIVATE platform common)
project_warnings(gethwick-put-string-host)
project_static_runtime(gethwick-put-string-host)

function(gethwick_host_test name)
  project_test(${name} SOURCES ${ARGN} ${GETHWICK_HOST_SUPPORT} LIBS platform common)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    GETHWICK_FILE_NAME="$<TARGET_FILE_NAME:Gethwick>"
    IDLE_PROCESS_FILE_NAME="$<TARGET_FILE_NAME:gethwick-idle-process>"
    PUT_STRING_HOST_FILE_NAME="$<TARGET_FILE_NAME:gethwick-put-string-host>")
  add_dependencies(${name} Gethwick gethwick-idle-process gethwick-put-string-host)
endfunction()

gethwick_host_test(gethwick_host_test GethwickFileTest.cpp GethwickDigestTest.cpp GethwickSystemTest.cpp)
if(WIN32)
  gethwick_host_test(gethwick_dll_test win32/GethwickDllTest.cpp)
  target_link_libraries(gethwick_dll_test PRIVATE version)
else()
  gethwick_host_test(gethwick_posix_test posix/GethwickPosixTest.cpp)
endif()
