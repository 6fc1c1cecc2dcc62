// Process-lifetime allocations of libraries that are not ours to free: ONNX Runtime's, and the
// bus connection of the accessibility bridge when GTK starts one (the headless host turns it
// off). The default (fast) unwinder stops inside libdbus before it reaches the bridge, so the
// library is named; the bridge's own allocations only show it with fast_unwind_on_malloc=0.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libonnxruntime.so\n"
         "leak:libdbus-1.so\n"
         "leak:atk_bridge_adaptor_init\n";
}
