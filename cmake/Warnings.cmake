# Compiler warnings for the project's own targets, as one INTERFACE target that each target
# links PRIVATE. Qt and GoogleTest headers come in as system headers and are not checked.
# GCC and Clang share most flags; each also gets those only it knows, since an unknown warning
# flag is itself an error under -Werror.
add_library(kristall_warnings INTERFACE)

set(KRISTALL_COMMON_WARNINGS
    -Wall                  # the common set
    -Wextra                # and the less common one
    -Wpedantic             # no compiler extensions
    -Wshadow               # a local hides another name
    -Wconversion           # implicit narrowing, e.g. int32 into an 8-bit field
    -Wsign-conversion      # implicit signed/unsigned change
    -Wold-style-cast       # C casts hide what kind of conversion is meant
    -Wnon-virtual-dtor     # polymorphic base without a virtual destructor
    -Woverloaded-virtual   # a derived function hides a base overload
    -Wcast-align           # a cast raises the alignment a pointer needs
    -Wnull-dereference     # a path on which a null pointer is dereferenced
    -Wdouble-promotion     # float silently widened to double
    -Wformat=2             # printf-style format checks
    -Wimplicit-fallthrough # a switch case runs into the next one unmarked
    -Wmisleading-indentation
)

set(KRISTALL_GCC_WARNINGS
    ${KRISTALL_COMMON_WARNINGS}
    -Wduplicated-cond      # the same condition twice in one if-else chain
    -Wlogical-op           # a logical operator where a bitwise one was meant
)

set(KRISTALL_CLANG_WARNINGS ${KRISTALL_COMMON_WARNINGS})

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(kristall_warnings INTERFACE ${KRISTALL_GCC_WARNINGS})
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang") # Clang and Apple's Clang
    target_compile_options(kristall_warnings INTERFACE ${KRISTALL_CLANG_WARNINGS})
else()
    message(WARNING "No warning flags known for the ${CMAKE_CXX_COMPILER_ID} compiler")
endif()

if(KRISTALL_WERROR)
    target_compile_options(kristall_warnings INTERFACE -Werror)
endif()
