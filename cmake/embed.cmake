# tavvik_embed(TARGET NAME FILE): compiles FILE (relative to the source tree) into TARGET as text, reachable
# as `embedded::NAME()` (a std::string_view without the trailing NUL) once tavvik_embed_finish(TARGET) ran.
# The bytes go in with the assembler's .incbin, so the file stays the only copy and a change rebuilds.

function(tavvik_embed target name file)
  set(path "${PROJECT_SOURCE_DIR}/${file}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "embedded text ${file} does not exist")
  endif()
  set(src "${CMAKE_BINARY_DIR}/embedded/${name}.cpp")
  file(CONFIGURE OUTPUT "${src}" CONTENT
"// Generated from ${file}.
#include <string_view>
asm(\".section .rodata\\n\"
    \".globl tavvik_embed_${name}_begin\\n\"
    \".globl tavvik_embed_${name}_end\\n\"
    \"tavvik_embed_${name}_begin:\\n\"
    \".incbin \\\"${path}\\\"\\n\"
    \"tavvik_embed_${name}_end:\\n\"
    \".byte 0\\n\"
    \".text\\n\");
extern \"C\" const char tavvik_embed_${name}_begin[];
extern \"C\" const char tavvik_embed_${name}_end[];
namespace embedded {
std::string_view ${name}() {
    return {tavvik_embed_${name}_begin, static_cast<std::size_t>(tavvik_embed_${name}_end - tavvik_embed_${name}_begin)};
}
}
" @ONLY)
  target_sources(${target} PRIVATE "${src}")
  set_source_files_properties("${src}" PROPERTIES OBJECT_DEPENDS "${path}")
  set_property(GLOBAL APPEND PROPERTY TAVVIK_EMBEDDED_${target} ${name})
endfunction()

# Writes embedded/embedded.hpp declaring every text embedded into TARGET.
function(tavvik_embed_finish target)
  get_property(names GLOBAL PROPERTY TAVVIK_EMBEDDED_${target})
  set(decls "")
  foreach(name ${names})
    string(APPEND decls "std::string_view ${name}();\n")
  endforeach()
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/embedded/embedded.hpp" CONTENT
"// Generated: the texts compiled into the program from assets/.
#pragma once
#include <string_view>
namespace embedded {
${decls}}
" @ONLY)
  target_include_directories(${target} PUBLIC "${CMAKE_BINARY_DIR}/embedded")
endfunction()
