#pragma once
/// @file
/// TColEvent: one contact, and the process-wide event queue that keeps at most
/// one event per pair of objects between two flushes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"

class TColEvent;
class TMass;
class TPhysics;
class TZone;
namespace kinetra {
struct StateAccess;
}

/// A contact the world step queued, kept as its numbers until something asks
/// for its event: most of a step's contacts are never looked at one by one,
/// and making each an object would cost two shared references per contact.
/// The objects it names stay alive while it is queued (see
/// kinetra::ReleaseDeferral).
struct TQueuedContact {
    TMass* mass;    ///< obj1
    TObject* other; ///< obj2: a mass, a zone or a world, as `id` says
    int32_t id;     ///< MASS_MASS, MASS_ZONE or MASS_BOUNDS
    float x;        ///< the contact point, across
    float y;        ///< the contact point, down
    float force;    ///< as summed or replaced over the step

    ///@{
    /// Shared references to the two objects, as the contact's event holds them.
    std::shared_ptr<TMass> Mass() const;
    ObjectPtr Other() const;
    ///@}
    /// Whether lists hold both objects (the world's lists, the grid, or the
    /// current world for MASS_BOUNDS), which let go of them only through
    /// kinetra::ReleaseDeferral: then the contact may be queued as it is.
    bool HeldByLists() const;
};

/// The posted events, in order of first posting; Poll takes from the head.
/// An event the world step queued is made when it is first asked for.
class TEventQueue {
public:
    /// Events still queued (posted since the last flush and not yet polled).
    size_t Count() const { return posted_.size() - head_; }
    /// No event queued.
    bool IsEmpty() const { return head_ == posted_.size(); }
    /// The i-th queued event, 0 at the head.
    const std::shared_ptr<TColEvent>& operator[](size_t i) const { return Made(head_ + i); }
    ///@{
    /// The queued events, head first.
    std::vector<std::shared_ptr<TColEvent>>::const_iterator begin() const;
    auto end() const { return posted_.cend(); }
    ///@}
    /// Every event posted since the last flush, the polled ones first.
    const std::vector<std::shared_ptr<TColEvent>>& Posted() const;
    /// How many of them were polled.
    size_t Polled() const { return head_; }

private:
    friend class TColEvent;
    friend class TPairIndex;
    friend struct kinetra::StateAccess;
    /// The event at place k of the posted ones, made now if it is not yet.
    const std::shared_ptr<TColEvent>& Made(size_t k) const;
    /// Makes every event from place k on.
    void MakeFrom(size_t k) const;
    ///@{
    /// Appends a made event, or a contact to make one of when asked for;
    /// returns its place.
    int32_t Push(std::shared_ptr<TColEvent> event);
    int32_t Push(const TQueuedContact& contact);
    ///@}

    /// Every event posted since the last flush: the ones before head_ were
    /// polled but stay indexed, and the pair index refers into this array.
    /// None where the event is not made yet: contacts_ has its numbers.
    mutable std::vector<std::shared_ptr<TColEvent>> posted_;
    std::vector<TQueuedContact> contacts_;  ///< as long as posted_
    mutable size_t unmade_ = 0;             ///< places of posted_ with none
    size_t head_ = 0;
};

/// The event of each pair posted since the last flush, keyed by the pair's two
/// objects in address order. An open-addressing table whose slots carry the
/// flush stamp they were written in, so a flush empties it at once. Events
/// that the world step queues in bulk, each of a pair new to the index, join
/// it only when it is next consulted: most steps' events are never looked up
/// by pair before the next flush.
class TPairIndex {
public:
    size_t Count() const;
    /// Changes with every flush.
    uint32_t Stamp() const { return stamp_; }
    /// The event of the pair (a, b) in either order, or none.
    std::shared_ptr<TColEvent> Find(const TObject* a, const TObject* b);

private:
    friend class TColEvent;
    struct Slot {
        const TObject* outer = nullptr;
        const TObject* inner = nullptr;
        uint32_t stamp = 0;
        int32_t event = -1;  ///< position in the queue's array of posted events
    };

    static void Order(const TObject*& a, const TObject*& b) {
        if (reinterpret_cast<uintptr_t>(b) < reinterpret_cast<uintptr_t>(a)) std::swap(a, b);
    }
    const Slot* Lookup(const TObject* outer, const TObject* inner);
    /// The slot of the pair, claimed for it (event -1) when the pair is new.
    Slot& Claim(const TObject* outer, const TObject* inner);
    /// Claim without first indexing the events queued in bulk.
    Slot& Insert(const TObject* outer, const TObject* inner);
    /// Indexes the events queued in bulk since the index was last consulted.
    void CatchUp();
    void Clear();
    void Grow();

    /// A pair queued in bulk and not yet in the table: its keys as they were
    /// when it was queued, and its event's position in the queue's array.
    struct Pending {
        const TObject* outer;
        const TObject* inner;
        int32_t event;
    };

    std::vector<Slot> slots_;
    uint32_t stamp_ = 1;
    size_t count_ = 0;
    std::vector<Pending> pending_;
};

/// One contact: the mass (obj1), what it touched (obj2), where, and how deep.
/// The type-level part is the process-wide queue the world step fills: every
/// emitted event passes the hook chain colHookId, then is posted, merged with
/// the queued event of its pair if there is one. Operations without a result return 0.
class TColEvent : public TObject {
public:
    /// Kind of the second object (the event's id).
    static constexpr int MASS_CUSTOM = -1;  ///< anything else, or none
    static constexpr int MASS_MASS = 1;     ///< another mass
    static constexpr int MASS_ZONE = 2;     ///< a zone
    static constexpr int MASS_BOUNDS = 3;   ///< the world bounds (obj2 is the current world)
    /// How a repeated contact of a queued pair is posted.
    static constexpr int MODE_DISCARD = 0;  ///< emitted events are not posted
    static constexpr int MODE_UPDATE = 1;   ///< new point, forces added
    static constexpr int MODE_REPLACE = 2;  ///< new point and force

    int id = 0;                   ///< MASS_MASS, MASS_ZONE, MASS_BOUNDS or MASS_CUSTOM
    std::shared_ptr<TMass> obj1;  ///< the mass that collided
    ObjectPtr obj2;               ///< what it collided with: mass, zone, world or anything
    ///@{
    /// The contact point, world coordinates.
    float x = 0, y = 0;
    ///@}
    float force = 0;              ///< for the library's own events: the depth resolved

    static inline int colHookId = -1;  ///< the hook id every emitted event passes (platform/hooks.h)
    static inline TEventQueue eventQueue;  ///< the queued events
    static inline TPairIndex pairIndex;    ///< the event of each pair since the last flush
    static inline std::shared_ptr<TColEvent> currentEvent;  ///< the event Poll took last
    static inline int postMode = MODE_UPDATE;  ///< how Emit posts: a MODE_ constant

    /// New event; the id follows the kind of `other` (none gives MASS_CUSTOM).
    /// Queues nothing.
    static std::shared_ptr<TColEvent> Create(const std::shared_ptr<TMass>& mass, const ObjectPtr& other,
                                             float x, float y, float force);
    /// How Emit posts from now on: MODE_UPDATE (the start), MODE_REPLACE or MODE_DISCARD.
    static int SetMode(int mode);
    /// Runs the hook chain, then posts what comes out of it if it is an event.
    static int Emit(const std::shared_ptr<TColEvent>& event);
    /// Queues the event, or merges it into the queued event of its pair.
    static int Post(const std::shared_ptr<TColEvent>& event, int mode);
    /// Takes the head of the queue and makes it the current event.
    static std::shared_ptr<TColEvent> Poll();
    /// The head of the queue, left there; none when the queue is empty.
    static std::shared_ptr<TColEvent> Peek();
    /// The event of the pair (a, b), polled or not; a none b stands for the
    /// current world, so Seek(mass, nullptr) finds the mass's bounds event.
    static std::shared_ptr<TColEvent> Seek(const ObjectPtr& a, const ObjectPtr& b);
    /// Empties the queue and the pair index; events handed out stay valid.
    static int Flush();
    /// Hands the step's logged contacts to the queue and counts a run of
    /// outside code (see OutsideCode): just before the step hands control to
    /// a hook or to code of the caller's in a zone.
    static void BeforeOutsideCode();
    /// The event Poll took last; none after a Flush or an empty Poll.
    static std::shared_ptr<TColEvent> GetCurrent();
    /// A contact handed to the queue, with the slots of its masses in the
    /// mass store (otherSlot -1 when obj2 is no mass).
    struct HandedContact {
        TQueuedContact contact;  ///< what is queued
        int32_t massSlot;        ///< the slot of contact.mass
        int32_t otherSlot;       ///< the slot of contact.other, or -1
    };
    ///@{
    /// Whether a contact in the queue names the object: then whatever lets
    /// go of it keeps it until the next flush (see kinetra::ReleaseDeferral).
    static bool Names(const TMass& mass);
    static bool Names(const TZone& zone);
    static bool Names(const TPhysics& world);
    ///@}
    /// The event to put at place k of a queue put back by Requeue, or none
    /// where no one else holds it.
    using HeldEvent = std::shared_ptr<TColEvent> (*)(const void* context, size_t k);
    /// Whether the event at place k of a queue put back by Requeue can be
    /// queued as a contact (its objects are listed in the current world, its
    /// id the usual one for obj2), which it then fills in.
    using QueuedAs = bool (*)(const void* context, size_t k, HandedContact& contact);
    /// Sets the fields of the event at place k of a queue put back by Requeue.
    using FillEvent = void (*)(const void* context, size_t k, TColEvent& event);
    /// Empties the queue as Flush does, then makes `count` events the events
    /// posted since the flush, the first `polled` of them polled already:
    /// event k is held(context, k), or else a queued contact where
    /// queued(context, k, ...) gives one, or else an event nobody else holds;
    /// fill(context, k, event) sets the fields of the events. The pair index
    /// takes each in under its two objects. For putting back a saved world
    /// (TWorldState).
    static void Requeue(size_t count, size_t polled, const void* context, HeldEvent held, QueuedAs queued,
                        FillEvent fill);

    /// The kind: MASS_MASS, MASS_ZONE, MASS_BOUNDS or MASS_CUSTOM.
    int GetID() const { return id; }
    /// The mass that collided (obj1).
    std::shared_ptr<TMass> GetMass1() const { return obj1; }
    /// obj2 when it is a mass, otherwise none.
    std::shared_ptr<TMass> GetMass2() const;
    /// obj2 when it is a zone, otherwise none.
    std::shared_ptr<TZone> GetZone() const;
    ///@{
    /// The contact point, world coordinates.
    float GetX() const { return x; }
    float GetY() const { return y; }
    ///@}
    /// For the library's events the depth resolved, summed over merged contacts in MODE_UPDATE.
    float GetForce() const { return force; }

    /// Create followed by Emit for a contact found by the world step. `other`
    /// is of the kind `id` names (a TMass, TZone or the current world). With
    /// a hook registered the event is made and emitted; otherwise the contact
    /// is queued as a new contact of its pair, or merges straight into the
    /// queued event of its pair.
    static void EmitContact(TMass& mass, int id, TObject& other, float x, float y, float force);
    /// The same for the mass in a slot of the mass store; otherSlot is the
    /// other mass's slot for MASS_MASS, otherwise -1.
    static void EmitContact(int32_t slot, int id, TObject& other, int32_t otherSlot, float x, float y,
                            float force);
    /// Gives contact k of those handed over, from the caller's context.
    using GiveContact = HandedContact (*)(const void* context, size_t k);
    /// Queues contact(context, 0) .. contact(context, count - 1), in that
    /// order, each of a pair that has no event since the flush; the pair
    /// index takes them in when next consulted. The contacts are copied on
    /// up to `threads` threads (see kinetra::ParallelFor), so contact is
    /// called from any of them.
    static void QueueFirstContacts(size_t count, int threads, GiveContact contact, const void* context);

private:
    friend class TEventQueue;
    /// An event nobody else holds, from the ones freed by earlier flushes.
    static std::shared_ptr<TColEvent> NewEvent();
    /// A spare event filled with a queued contact.
    static std::shared_ptr<TColEvent> EventOf(const TQueuedContact& contact);
    /// Merges a repeated contact of a pair into the event or the contact at
    /// a place of the queue, as the posting mode says.
    static void MergeAt(int32_t place, float x, float y, float force, int mode);
    /// Puts an event nobody else holds back in the spare pool, letting go of
    /// what it refers to; otherwise just lets go of the event.
    static void Recycle(std::shared_ptr<TColEvent>& ev);
    /// Queues a made event under a slot of the pair index.
    static int32_t Append(std::shared_ptr<TColEvent> event, TPairIndex::Slot& slot);
    /// Post through the pair index: queues the event, or merges it into the
    /// queued event of its pair; returns the place of the queued one.
    static int32_t PostByIndex(const std::shared_ptr<TColEvent>& event, int mode);
    /// Queues an event, or a contact (see PushFresh), of the pair (a, b),
    /// which has none since the flush; the pair index takes it in when next
    /// consulted. Returns its place in the queue.
    static int32_t QueueNew(std::shared_ptr<TColEvent> event, const TObject* a, const TObject* b);
    static int32_t QueueNew(const HandedContact& handed);
    /// Lists the pair (a, b) for the pair index to take in, at the place the
    /// next Push gives.
    static void IndexWhenConsulted(const TObject* a, const TObject* b);
    /// Appends a contact of a pair with no event since the flush: as it is,
    /// naming its objects, while lists hold them, or else as its event,
    /// which holds them. Returns its place.
    static int32_t PushFresh(const HandedContact& handed);
    /// The queueing part of EmitContact with no hook registered, through the
    /// pair index; returns the place of the pair's event.
    static int32_t QueueContact(const HandedContact& handed);
    /// Marks the contact's objects as named by the queue (see Names); from
    /// any thread, as the marks are written only with this round's number.
    /// The caller makes room for the marks first (MakeRoomForNames).
    static void NameObjects(const HandedContact& handed);
    /// Room for the marks of every mass slot handed out so far.
    static void MakeRoomForNames();

    static inline std::vector<std::shared_ptr<TColEvent>> spare_;
    static inline size_t made_ = 0;  ///< events made for the spare pool so far
    /// Every event queued since the flush is in the memos of its masses
    /// (see MassMemo): true until something is queued past them.
    static inline bool memosComplete_ = true;
    /// Changes with every flush: the round in which queued contacts named
    /// the objects marked with it.
    static inline uint64_t namingRound_ = 1;
    static inline std::vector<uint64_t> namedBySlot_;  ///< the marks of the masses, by slot
    /// The contacts a restore queued before this place are not named yet:
    /// NameRestored names them the first time something asks (see Names).
    static inline size_t restoredUnnamed_ = 0;
    static void NameRestored();
};
