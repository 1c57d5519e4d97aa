#pragma once
/// @file
/// Hook chains: callbacks registered on an id run over a data object in
/// descending priority; equal priorities run in registration order.

#include "platform/object.h"

namespace platform {

/// A callback: gets the hook id, the data (the previous callback's result) and
/// its context object; returns the data for the next callback.
using HookFunction = ObjectPtr (*)(int id, const ObjectPtr& data, const ObjectPtr& context);

/// A new hook id with no callback.
int AllocHookId();
/// Registers fn with its context on id; higher priorities run first.
void AddHook(int id, HookFunction fn, ObjectPtr context = nullptr, int priority = 0);
/// Removes the first registration of fn with this context on id; nothing if none.
void RemoveHook(int id, HookFunction fn, const ObjectPtr& context = nullptr);
/// Whether a callback is registered on id.
bool HasHooks(int id);
/// Runs every callback of id in order; each receives the previous one's result.
ObjectPtr RunHooks(int id, ObjectPtr data);

}  // namespace platform
