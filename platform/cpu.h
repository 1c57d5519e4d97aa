#pragma once
// What the machine offers this process to run on.

namespace platform {

// The processors this process may run on: its affinity where the system
// tells it, else the processors the machine has; at least 1.
int UsableCores();

}  // namespace platform
