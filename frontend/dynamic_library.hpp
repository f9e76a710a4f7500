#pragma once
// A library opened by its file name when it is first needed, instead of being linked: a linked
// library, and every library it needs in turn, is loaded and bound before the first frame of
// every start, whether or not the game ever uses it.
#include <dlfcn.h>

#include <string>
#include <utility>

namespace frontend {

class DynamicLibrary {
public:
    // Opens the library now. It is never closed: what it set up for itself stays with the
    // program, and the functions taken from it stay valid.
    explicit DynamicLibrary(std::string file) : file_(std::move(file)) {
        handle_ = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = ::dlerror();
            error_ = why ? why : "not found";
        }
    }

    // Takes the function `name` into `out`; a missing one makes the library unusable.
    template <typename F>
    void bind(const char* name, F& out) {
        out = handle_ ? reinterpret_cast<F>(::dlsym(handle_, name)) : nullptr;
        if (!out) fail(std::string("it has no ") + name);
    }

    // Marks the library unusable; the first reason given is the one told.
    void fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
    }

    bool usable() const { return error_.empty(); }
    const std::string& file() const { return file_; }
    // Why it cannot be used; empty when it can.
    const std::string& error() const { return error_; }

private:
    std::string file_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace frontend
