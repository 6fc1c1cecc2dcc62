// Process-lifetime allocations of libraries that are not ours to free: ONNX Runtime's, and the
// accessibility bridge's bus connection that GTK opens at start (its stack only reaches the
// bridge when the leak checker unwinds slowly: fast_unwind_on_malloc=0).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libonnxruntime.so\n"
         "leak:atk_bridge_adaptor_init\n";
}
