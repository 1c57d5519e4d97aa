/*
 * Keeps constraint use balanced: clearing or destroying a body calls SubRef once for each
 * constraint it lists.
 */
#include "physics/body.h"

TBody::~TBody() { TBody::Clear(); }

int TBody::SetName(const std::string& s) {
    name = s;
    return 0;
}

std::string TBody::GetName() const { return name; }

std::list<std::shared_ptr<TConstraint>> TBody::GetConstraints() const { return conList; }

int TBody::Clear() {
    for (const auto& c : conList) c->SubRef();
    conList.clear();
    return 0;
}
