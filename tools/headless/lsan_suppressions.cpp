// Process-lifetime allocations of libraries that are not ours to free: ONNX Runtime's, and the
// D-Bus connection of the accessibility bridge that GTK opens at start. The bridge's are named by
// their library: the default (fast) unwinder stops inside it and never reaches the bridge.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libonnxruntime.so\n"
         "leak:libdbus-1.so\n"
         "leak:atk_bridge_adaptor_init\n";
}
