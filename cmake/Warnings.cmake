# Compiler warnings for the project's own targets, as one INTERFACE target that each target
# links PRIVATE. Qt and GoogleTest headers come in as system headers and are not checked.
add_library(kristall_warnings INTERFACE)

target_compile_options(kristall_warnings INTERFACE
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
    -Wduplicated-cond
    -Wlogical-op
)

if(KRISTALL_WERROR)
    target_compile_options(kristall_warnings INTERFACE -Werror)
endif()
