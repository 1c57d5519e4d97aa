#pragma once
// The common base of every shared object of the system ("any object").
// Objects are held through std::shared_ptr; an absent object is nullptr.

#include <memory>

class TObject {
public:
    virtual ~TObject() = default;
};

using ObjectPtr = std::shared_ptr<TObject>;
