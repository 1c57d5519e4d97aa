#pragma once
/// @file
/// Intrusive, shared-owning doubly linked lists. Every member carries its own
/// entry (prev, next, owner), so removal through the entry is constant time and
/// moving a member from one list to another of the same kind never allocates:
/// the grid re-files every active mass on every pass.
///
/// A list holds a shared reference to each member; the reference lives in the
/// member's entry, so a list keeps its members alive without owning storage of
/// its own. Dropping a list releases its members and clears their entries.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/object.h"

class TMass;
class TZone;
class TPhysics;

namespace kinetra {

///@{
/// Whether a contact the event queue holds names the object (see
/// TEventQueue); for a kind no contact names, false.
bool QueueNames(const TMass& mass);
bool QueueNames(const TZone& zone);
bool QueueNames(const TPhysics& world);
template <class T>
bool QueueMayName(const T& object) {
    if constexpr (std::is_same_v<T, TMass> || std::is_same_v<T, TZone> || std::is_same_v<T, TPhysics>)
        return QueueNames(object);
    else
        return false;
}
///@}

/// Stamps of list changes, process-wide, so that a (list, stamp) pair names one
/// state of one list even across lists made at a reused address.
inline uint64_t listChangeStamp = 0;

/// References released while a world step walks raw pointers taken from the
/// lists (and the lists and worlds replaced meanwhile) are parked here until
/// the step is over, so that a hook callback or a zone response that
/// deactivates, frees or re-creates something cannot pull it from under the
/// step. Outside a step releases happen at once.
///
/// The event queue names the objects of the contacts it holds by plain
/// pointers (TEventQueue): what is let go of while a contact there names it
/// stays alive until the queue's next flush, as an event that held it would.
struct ReleaseDeferral {
    using Refs = std::vector<std::shared_ptr<void>>;
    static inline int depth = 0;
    static inline Refs parked;       ///< to let go of when the step ends
    static inline Refs parkedNamed;  ///< let go of while the queue named them: kept for it when the step ends
    static inline bool queueNamesObjects = false;  ///< some contact in the queue names objects
    /// What the queue keeps alive; at exit, what it releases ends at once.
    struct Kept : Refs {
        ~Kept() {
            queueNamesObjects = false;
            Refs last;
            last.swap(*this);
        }
    };
    static inline Kept keptForQueue;

    ReleaseDeferral() { ++depth; }
    ~ReleaseDeferral() {
        if (--depth != 0) return;
        for (auto& ref : parkedNamed) keptForQueue.push_back(std::move(ref));
        parkedNamed.clear();
        if (parked.empty()) return;
        Refs batch;
        batch.swap(parked);
        batch.clear();  // may end objects; depth is 0, so nothing parks now
        if (parked.empty()) parked.swap(batch);  // keep the storage for the next step
    }
    ReleaseDeferral(const ReleaseDeferral&) = delete;
    ReleaseDeferral& operator=(const ReleaseDeferral&) = delete;

    template <class T>
    static void Release(std::shared_ptr<T>&& ref) {
        if (!ref) return;
        const bool named = queueNamesObjects && QueueMayName(*ref);
        if (depth > 0) {
            (named ? parkedNamed : parked).push_back(std::move(ref));
        } else if (named) {
            keptForQueue.push_back(std::move(ref));
        } else {
            std::shared_ptr<T> gone = std::move(ref);  // may end the object
        }
    }

    /// For the queue's flush, once it names no object any more: what a step
    /// under way let go of lives until that step ends.
    static void ReleaseKeptForQueue() {
        queueNamesObjects = false;
        for (auto& ref : parkedNamed) parked.push_back(std::move(ref));
        parkedNamed.clear();
        if (keptForQueue.empty()) return;
        Refs batch;
        batch.swap(keptForQueue);
        batch.clear();  // may end objects, whose own releases go on as usual
        if (keptForQueue.empty()) keptForQueue.swap(batch);
    }
};

}  // namespace kinetra

/// A member's entry in one list, or none (`owner` is null).
template <class T>
struct TListEntry {
    T* prev = nullptr;
    T* next = nullptr;
    void* owner = nullptr;    ///< the list that holds the entry
    std::shared_ptr<T> hold;  ///< that list's reference to the member
    /// Saved world states (TWorldState) that list the member: while any
    /// does, the member keeps `hold` when it leaves its list, so that the
    /// states hold it with no reference of their own.
    uint32_t kept = 0;

    TListEntry() = default;
    TListEntry(const TListEntry&) = delete;
    TListEntry& operator=(const TListEntry&) = delete;

    explicit operator bool() const { return owner != nullptr; }
    bool operator==(std::nullptr_t) const { return owner == nullptr; }
};

/// An ordered list of T linked through the entry `E` of each member.
template <class T, TListEntry<T> T::*E>
class TObjectList {
public:
    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    ~TObjectList() { Clear(); }

    /// Appends obj and keeps `hold` (normally obj itself) as the list's
    /// reference to it; an obj listed elsewhere is moved over.
    void Append(T& obj, std::shared_ptr<T> hold) {
        Refile(obj);
        (obj.*E).hold = std::move(hold);  // a previous hold is obj itself: no end here
    }
    /// Appends obj, held by the list.
    void Append(const std::shared_ptr<T>& obj) { Append(*obj, obj); }

    /// Appends a member that may sit in another list of this kind, carrying
    /// its reference along; a member without one is listed unheld.
    void Refile(T& obj) {
        TListEntry<T>& entry = obj.*E;
        if (entry.owner) static_cast<TObjectList*>(entry.owner)->Unlink(obj);
        Link(obj);
    }

    /// Takes obj out of the list that holds it; nothing when it is in none.
    static void Remove(T& obj) {
        TListEntry<T>& entry = obj.*E;
        if (!entry.owner) return;
        static_cast<TObjectList*>(entry.owner)->Unlink(obj);
        if (!entry.kept) kinetra::ReleaseDeferral::Release(std::move(entry.hold));
    }

    ///@{
    /// A saved state lists obj from Keep to its Unkeep: obj keeps the list's
    /// reference when it leaves the list meanwhile, and lets it go at the
    /// last Unkeep if it is in no list then.
    static void Keep(T& obj) { ++(obj.*E).kept; }
    static void Unkeep(T& obj) {
        TListEntry<T>& entry = obj.*E;
        if (--entry.kept == 0 && !entry.owner) kinetra::ReleaseDeferral::Release(std::move(entry.hold));
    }
    ///@}

    /// Empties the list, releasing every member.
    void Clear() {
        while (head_) {
            T& obj = *head_;
            Unlink(obj);
            if (!(obj.*E).kept) kinetra::ReleaseDeferral::Release(std::move((obj.*E).hold));
        }
    }

    /// Whether this list holds obj.
    bool Contains(const T& obj) const { return (obj.*E).owner == this; }
    /// Changes whenever a member comes or goes.
    uint64_t Stamp() const { return stamp_; }
    /// Members held.
    size_t Count() const { return count_; }
    /// No member.
    bool IsEmpty() const { return count_ == 0; }
    ///@{
    /// The first and last member, and the member after obj; none past the end.
    T* First() const { return head_; }
    T* Last() const { return tail_; }
    static T* Next(const T& obj) { return (obj.*E).next; }
    ///@}

    /// The members in order, each shared.
    std::vector<std::shared_ptr<T>> ToArray() const {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(count_);
        for (T* p = head_; p; p = (p->*E).next) out.push_back((p->*E).hold);
        return out;
    }

    /// Walks the members in order, for range-for loops over a list.
    class iterator {
    public:
        ///@{
        /// The usual forward iterator operations.
        explicit iterator(T* p) : p_(p) {}
        T& operator*() const { return *p_; }
        T* operator->() const { return p_; }
        iterator& operator++() {
            p_ = (p_->*E).next;
            return *this;
        }
        bool operator==(const iterator& o) const { return p_ == o.p_; }
        bool operator!=(const iterator& o) const { return p_ != o.p_; }
        ///@}

    private:
        T* p_;
    };
    ///@{
    /// The range of the members, for range-for loops.
    iterator begin() const { return iterator(head_); }
    iterator end() const { return iterator(nullptr); }
    ///@}

private:
    void Link(T& obj) {
        TListEntry<T>& entry = obj.*E;
        entry.owner = this;
        entry.prev = tail_;
        entry.next = nullptr;
        if (tail_)
            (tail_->*E).next = &obj;
        else
            head_ = &obj;
        tail_ = &obj;
        ++count_;
        stamp_ = ++kinetra::listChangeStamp;
    }

    void Unlink(T& obj) {
        TListEntry<T>& entry = obj.*E;
        if (entry.prev)
            (entry.prev->*E).next = entry.next;
        else
            head_ = entry.next;
        if (entry.next)
            (entry.next->*E).prev = entry.prev;
        else
            tail_ = entry.prev;
        entry.prev = entry.next = nullptr;
        entry.owner = nullptr;
        --count_;
        stamp_ = ++kinetra::listChangeStamp;
    }

    T* head_ = nullptr;
    T* tail_ = nullptr;
    size_t count_ = 0;
    uint64_t stamp_ = ++kinetra::listChangeStamp;
};
