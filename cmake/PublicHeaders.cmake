# The headers a client compiles against, in the tree they are installed as (below include/dorvex): the C header, the
# driver's identities and its error codes as written, and its enumerations and interfaces made from the member
# tables by dorvex_publish_headers at build time. The examples build against this tree, so that what is installed
# is what they prove. Target dorvex_public_headers gives the tree and the platform headers it includes; a target
# that uses it depends on dorvex_public_headers_made.
set(DORVEX_PUBLIC_DIR ${CMAKE_BINARY_DIR}/public)

# Declarations only, copied as they stand.
set(DORVEX_PUBLIC_WRITTEN_HEADERS
    com/identity/DorvexIds.h
    com/identity/DorvexErrorCodes.h
    com/interfaces/DorvexLibrary.h)
foreach(_header IN LISTS DORVEX_PUBLIC_WRITTEN_HEADERS)
  configure_file(${PROJECT_SOURCE_DIR}/${_header} ${DORVEX_PUBLIC_DIR}/${_header} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/c_api/include/dorvex.h ${DORVEX_PUBLIC_DIR}/dorvex.h COPYONLY)

add_executable(dorvex_publish_headers ${PROJECT_SOURCE_DIR}/com/interfaces/PublishHeaders.cpp)
target_include_directories(dorvex_publish_headers PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(dorvex_publish_headers PRIVATE comrt ivi)
set(DORVEX_PUBLIC_MADE_HEADERS ${DORVEX_PUBLIC_DIR}/com/interfaces/DorvexEnums.h
                               ${DORVEX_PUBLIC_DIR}/com/interfaces/DorvexInterfaces.h)
add_custom_command(OUTPUT ${DORVEX_PUBLIC_MADE_HEADERS}
                   COMMAND dorvex_publish_headers ${DORVEX_PUBLIC_DIR}
                   DEPENDS dorvex_publish_headers
                   COMMENT "Writing the client's interface headers from the member tables")
add_custom_target(dorvex_public_headers_made ALL DEPENDS ${DORVEX_PUBLIC_MADE_HEADERS})

add_library(dorvex_public_headers INTERFACE)
target_include_directories(dorvex_public_headers INTERFACE ${DORVEX_PUBLIC_DIR})
target_include_directories(dorvex_public_headers
                           INTERFACE $<TARGET_PROPERTY:ivicshared,INTERFACE_INCLUDE_DIRECTORIES>
                                     $<TARGET_PROPERTY:visacom,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(dorvex_public_headers INTERFACE comrt ivi)
