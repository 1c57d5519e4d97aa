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
class TZone;

/// The posted events, in order of first posting; Poll takes from the head.
class TEventQueue {
public:
    /// Events still queued (posted since the last flush and not yet polled).
    size_t Count() const { return posted_.size() - head_; }
    /// No event queued.
    bool IsEmpty() const { return head_ == posted_.size(); }
    /// The i-th queued event, 0 at the head.
    const std::shared_ptr<TColEvent>& operator[](size_t i) const { return posted_[head_ + i]; }
    ///@{
    /// The queued events, head first.
    auto begin() const { return posted_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() const { return posted_.end(); }
    ///@}
    /// Every event posted since the last flush, the polled ones first.
    const std::vector<std::shared_ptr<TColEvent>>& Posted() const { return posted_; }
    /// How many of them were polled.
    size_t Polled() const { return head_; }

private:
    friend class TColEvent;
    friend class TPairIndex;
    /// Every event posted since the last flush: the ones before head_ were
    /// polled but stay indexed, and the pair index refers into this array.
    std::vector<std::shared_ptr<TColEvent>> posted_;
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
    /// Flush for the world step: the events only the queue held keep what they
    /// refer to until ReleaseRetired, so that QueueFirstContact can take one
    /// back for the same contact without touching any reference count.
    static void FlushForStep();
    /// Lets the retired events that were not taken back go to the spare pool.
    /// The step does so when it ends, or before it runs outside code (a hook,
    /// a zone response of the caller's), which would otherwise find alive
    /// what only the previous step's events held.
    static void ReleaseRetired();
    /// Hands the step's logged contacts to the queue, lets go of the retired
    /// events and counts a run of outside code (see OutsideCode): just before
    /// the step hands control to a hook or to code of the caller's in a zone.
    static void BeforeOutsideCode();
    /// The event Poll took last; none after a Flush or an empty Poll.
    static std::shared_ptr<TColEvent> GetCurrent();
    /// The event to put at place k of a queue put back by Requeue, or none
    /// for any event nobody else holds.
    using HeldEvent = std::shared_ptr<TColEvent> (*)(const void* context, size_t k);
    /// The two objects (obj1, obj2) of the event at place k of a queue put
    /// back by Requeue.
    using EventObjects = void (*)(const void* context, size_t k, const TObject*& obj1, const TObject*& obj2);
    /// Sets the fields of the event at place k of a queue put back by Requeue.
    using FillEvent = void (*)(const void* context, size_t k, TColEvent& event);
    /// Empties the queue as Flush does, then makes `count` events the events
    /// posted since the flush, the first `polled` of them polled already:
    /// event k is held(context, k), or when that is none an event nobody
    /// else holds, and fill(context, k, event) sets its fields. The pair
    /// index takes each in under its two objects. For putting back a saved
    /// world (TWorldState): an event of the queue it empties that has the
    /// objects objects(context, k) names is filled again for place k, and
    /// the others for the places whose objects no such event has, so that a
    /// queue put back over a similar one takes few new references.
    static void Requeue(size_t count, size_t polled, const void* context, HeldEvent held, EventObjects objects,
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
    /// is of the kind `id` names (a TMass, TZone or the current world). The
    /// event object is made only when something can observe it: a hook is
    /// registered or the pair is new; otherwise the contact merges straight
    /// into the queued event of its pair.
    static void EmitContact(TMass& mass, int id, TObject& other, float x, float y, float force);
    /// The same for the mass in a slot of the mass store; otherSlot is the
    /// other mass's slot for MASS_MASS, otherwise -1.
    static void EmitContact(int32_t slot, int id, TObject& other, int32_t otherSlot, float x, float y,
                            float force);
    /// The queueing part of EmitContact with no hook registered: posts the
    /// contact as a new event of its pair, or merges it into the pair's event.
    /// Returns that event.
    static TColEvent* QueueContact(TMass& mass, int id, TObject& other, float x, float y, float force);
    /// Queues a contact of the world step as a new event, for a pair that has
    /// none since the flush; the pair index takes it in when next consulted.
    static void QueueFirstContact(TMass& mass, int id, TObject& other, float x, float y, float force);
    /// A first contact that the world step hands over in bulk.
    struct FirstContact {
        TMass* mass;     ///< the mass whose turn found it (obj1)
        int id;          ///< what the mass touched: MASS_MASS, MASS_ZONE or MASS_BOUNDS
        TObject* other;  ///< that object (obj2)
        float x;         ///< the contact point, across
        float y;         ///< the contact point, down
        float force;     ///< the contact's force, as summed or replaced over the step
    };
    /// Gives contact k of those handed over, from the caller's context.
    using GiveContact = FirstContact (*)(const void* context, size_t k);
    /// QueueFirstContact for contact(context, 0) .. contact(context, count - 1),
    /// in that order: the events are taken back or filled on up to `threads`
    /// threads (see kinetra::ParallelFor), so contact is called from any of
    /// them. retiredAt[k] is where among the events of the last flush
    /// contact k's event may lie (its index in the queue then), or -1; the
    /// places given are distinct. Returns the index in the queue of the first.
    static size_t QueueFirstContacts(size_t count, int threads, GiveContact contact, const void* context,
                                     const int32_t* retiredAt);

private:
    /// An event nobody else holds, from the ones freed by earlier flushes.
    static std::shared_ptr<TColEvent> NewEvent();
    /// A spare event filled with one contact of the world step.
    static std::shared_ptr<TColEvent> ContactEvent(TMass& mass, int id, TObject& other, float x, float y,
                                                   float force);
    /// Fills an event with one contact of the world step.
    static void Fill(TColEvent& ev, TMass& mass, int id, TObject& other, float x, float y, float force);
    static void Merge(TColEvent& queued, float x, float y, float force, int mode);
    /// Puts an event nobody else holds back in the spare pool, letting go of
    /// what it refers to; otherwise just lets go of the event.
    static void Recycle(std::shared_ptr<TColEvent>& ev);
    /// A retired event of exactly this contact, found near the retired events
    /// taken back last, or none.
    static std::shared_ptr<TColEvent> TakeBack(const TMass& mass, int id, const TObject& other);
    /// Whether ev is an event of exactly this contact that nobody else holds.
    static bool IsFreeEventOf(const std::shared_ptr<TColEvent>& ev, const TMass& mass, int id, const TObject& other);
    /// The event of a pair's first contact in a step: a retired one taken
    /// back, which refers to its objects already, or a spare one.
    static std::shared_ptr<TColEvent> FirstContactEvent(TMass& mass, int id, TObject& other, float x, float y,
                                                        float force);
    static void Append(std::shared_ptr<TColEvent> event, TPairIndex::Slot& slot);
    /// Post through the pair index: queues the event, or merges it into the
    /// queued event of its pair; returns the queued one.
    static TColEvent* PostByIndex(const std::shared_ptr<TColEvent>& event, int mode);
    /// Queues an event of the pair (a, b), which has none since the flush;
    /// the pair index takes it in when next consulted.
    static TColEvent* QueueNew(std::shared_ptr<TColEvent> event, const TObject* a, const TObject* b);

    static inline std::vector<std::shared_ptr<TColEvent>> spare_;
    static inline size_t made_ = 0;  ///< events made for the spare pool so far
    /// The events of the step's flush, in queue order, still referring to
    /// their objects; the ones before retiredNext_ are taken back or passed
    /// over. Those held elsewhere are never taken back.
    static inline std::vector<std::shared_ptr<TColEvent>> retired_;
    static inline size_t retiredNext_ = 0;
    /// Every event queued since the flush is in the memos of its masses
    /// (see MassMemo): true until something is queued past them.
    static inline bool memosComplete_ = true;
};
