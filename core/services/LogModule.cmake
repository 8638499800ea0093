# The log module is compiled into every deliverable that carries it, so that
# each has its own private CLog instance and its own build date and time.
# QVR_DLL gets core/services/Log.cpp through its source glob and defines
# VELMORA_LOG_WITH_BINARY and VELMORA_LOG_EXPORT_LOG_ERROR itself.
set(VELMORA_LOG_MODULE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/Log.cpp CACHE INTERNAL "")

# velmora_carry_log_module(target [WITH_BINARY])
function(velmora_carry_log_module target)
  cmake_parse_arguments(L "WITH_BINARY" "" "" ${ARGN})
  target_sources(${target} PRIVATE ${VELMORA_LOG_MODULE_SOURCE})
  if(L_WITH_BINARY)
    target_compile_definitions(${target} PRIVATE VELMORA_LOG_WITH_BINARY)
  endif()
endfunction()
