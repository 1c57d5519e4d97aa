#pragma once
/// @file
/// The common base of every shared object of the system ("any object").
/// Objects are held through std::shared_ptr; an absent object is nullptr.

#include <memory>

/// The base of every shared object: masses, constraints, zones, events, images.
class TObject {
public:
    virtual ~TObject() = default;
};

/// Any object, shared; nullptr is none.
using ObjectPtr = std::shared_ptr<TObject>;
