// The kernel objects behind the handles of win_shell.h: open files, started processes and named
// mutexes, kept in one table so that CloseHandle works on each of them.
#pragma once

#include <memory>

#include "win_shell.h"

namespace platform {

class KernelObject {
  public:
    enum class Kind { File, Process, Mutex };
    explicit KernelObject(Kind kind) : kind_(kind) {}
    virtual ~KernelObject() = default;  // closing the handle: releases what the object holds
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// A new handle for the object (never NULL or INVALID_HANDLE_VALUE).
HANDLE AddKernelObject(std::unique_ptr<KernelObject> object);
// The object of an open handle when it is of that kind; NULL otherwise.
KernelObject* FindKernelObject(HANDLE handle, KernelObject::Kind kind);
// Closes the handle; false when it is not open.
bool RemoveKernelObject(HANDLE handle);

}  // namespace platform
