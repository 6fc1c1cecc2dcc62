// ONNX Runtime keeps a few process-lifetime allocations of its own; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }
