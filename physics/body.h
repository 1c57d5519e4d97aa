#pragma once
/// @file
/// TBody: a named set of constraints. Assigning a constraint to a body
/// activates it; clearing the body, or the body ending, releases them all.

#include <list>
#include <memory>
#include <string>

#include "physics/constraint.h"
#include "platform/object.h"

/// A named set of constraints: assigning a constraint to it (TConstraint::Assign)
/// activates the constraint and its masses; Clear releases them.
class TBody : public TObject {
public:
    TBody() = default;
    /// Releases every constraint still assigned.
    ~TBody() override;
    TBody(const TBody&) = delete;
    TBody& operator=(const TBody&) = delete;

    std::string name = "Body";  ///< free text
    std::list<std::shared_ptr<TConstraint>> conList;  ///< each at most once, in order of assignment

    ///@{
    /// The free-text name.
    virtual int SetName(const std::string& s);
    virtual std::string GetName() const;
    ///@}
    /// A new list of the same constraints; changing it leaves the body alone.
    virtual std::list<std::shared_ptr<TConstraint>> GetConstraints() const;
    /// Releases every constraint in order, then empties the list.
    virtual int Clear();
};
