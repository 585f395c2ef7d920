#pragma once

namespace cb {
// Registers every component class that scene files may name. Call once at start,
// before any world runs.
void RegisterGameClasses();
}  // namespace cb
