# The sanitizer build, chosen by the option KRISTALL_SANITIZE (the asan preset sets it):
# AddressSanitizer and UndefinedBehaviorSanitizer on every target of the project, stopping at the
# first error. Programs that would link the C++ runtime in keep the shared one under it, which the
# sanitizers' own runtime expects.
if(KRISTALL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
