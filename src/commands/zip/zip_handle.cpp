/*
 * Copies libzip's error texts into strings, so that they outlive the archive, entry or error
 * object they came from.
 */
#include "commands/zip/zip_handle.h"

namespace commands {

std::string zip_text(zip_t* archive) { return zip_strerror(archive); }

std::string zip_file_text(zip_file_t* file) { return zip_file_strerror(file); }

std::string zip_code_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // Copied before `zip_error_fini`, which may free the text.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace commands
