# The log module is compiled into every deliverable that carries it, so that
# each has its own private CLog instance and its own build date and time.
# QVR_DLL gets core/services/Log.cpp through its source glob and adds
# VELMORA_LOG_QVR_DLL_EXTRAS itself (LogBinary and the logError export).
set(VELMORA_LOG_MODULE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/Log.cpp CACHE INTERNAL "")

# velmora_carry_log_module(target [WITH_EXTRAS])
function(velmora_carry_log_module target)
  cmake_parse_arguments(L "WITH_EXTRAS" "" "" ${ARGN})
  target_sources(${target} PRIVATE ${VELMORA_LOG_MODULE_SOURCE})
  if(L_WITH_EXTRAS)
    target_compile_definitions(${target} PRIVATE VELMORA_LOG_QVR_DLL_EXTRAS)
  endif()
endfunction()
