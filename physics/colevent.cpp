/*
 * Queues contacts between a mass and another object, merging a repeated contact of a pair into the
 * entry already queued. An entry starts as a plain record or as a finished event; a record becomes
 * an event when someone reads it, and events are drawn from a stock of spares. A pair is looked up
 * first in the mass's memo and, when the memos may not list the whole queue, in a hash index that
 * takes in waiting pairs just before it is consulted. Flush ends a round by raising stamps and
 * round numbers instead of wiping tables, so anything with an older number counts as empty.
 */
#include "physics/colevent.h"

#include <algorithm>
#include <atomic>

#include "physics/mass.h"
#include "physics/step/parallel_for.h"
#include "physics/step/room.h"
#include "physics/step/step_log.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/hooks.h"

namespace {

// The two addresses get different multipliers, so (a, b) and (b, a) hash differently; pairs must
// be put through TPairIndex::Order before they reach the index. The shifts fold high bits down
// because callers keep just the low bits through a mask.
size_t HashPair(const TObject* a, const TObject* b) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a)) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(b)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h);
}

// Must be a power of two: Grow starts here and doubles, and probing uses size - 1 as a bit mask.
constexpr size_t MIN_SLOTS = 1024;
constexpr size_t PREFETCH_AHEAD = 8;

// The blocks of the masses' memos past their first few entries, for the
// pair index's current flush stamp.
struct MemoBlock {
    static constexpr int SIZE = 6;
    const TObject* other[SIZE];
    int32_t event[SIZE];  // the event's place in the queue
    // An index into memoPool, -1 at the end of the chain. An index survives the pool moving its
    // blocks when it grows, which a pointer would not.
    int32_t next;
};
std::vector<MemoBlock> memoPool;
uint32_t memoPoolStamp = 0;

// The place in the queue of the pair's event, or -1.
int32_t Recall(const kinetra::MassMemo& memo, uint32_t stamp, const TObject* other) {
    // A memo with another stamp belongs to an earlier round. Its block indices may point into a
    // pool that has been cleared since, so nothing else in it may be read.
    if (memo.stamp != stamp) return -1;
    const uint32_t here = std::min<uint32_t>(memo.count, kinetra::MassMemo::SIZE);
    for (uint32_t k = 0; k < here; ++k)
        if (memo.other[k] == other) return memo.event[k];
    uint32_t left = memo.count - here;
    // The walk ends by the count, not by next, because the last block may be partly filled. With 8
    // entries past the memo's own, the first block gives 6, leaving 2, and the second gives 2,
    // leaving 0.
    for (int32_t b = memo.more; left > 0; b = memoPool[static_cast<size_t>(b)].next) {
        const MemoBlock& block = memoPool[static_cast<size_t>(b)];
        const uint32_t n = std::min<uint32_t>(left, MemoBlock::SIZE);
        for (uint32_t k = 0; k < n; ++k)
            if (block.other[k] == other) return block.event[k];
        left -= n;
    }
    return -1;
}

// Appends without checking whether other is listed already, so callers try Recall first. A memo
// from an earlier round is reset here, on its first use in the new one.
void Remember(kinetra::MassMemo& memo, uint32_t stamp, const TObject* other, int32_t event) {
    if (memo.stamp != stamp) {
        memo = kinetra::MassMemo{};
        memo.stamp = stamp;
    }
    if (memo.count < kinetra::MassMemo::SIZE) {
        memo.other[memo.count] = other;
        memo.event[memo.count] = event;
        ++memo.count;
        return;
    }
    // The pool is emptied on first need, not at the flush. This has to come before a block index
    // is handed out, since clearing later would cut chains of the current round.
    if (memoPoolStamp != stamp) {  // the first block since the flush
        memoPool.clear();
        memoPoolStamp = stamp;
    }
    // The place inside the last block. The first entry past the memo's own gives 0 and opens a
    // block, the sixth gives 5 and fills it, and the seventh gives 0 again and opens the next.
    const uint32_t at = (memo.count - kinetra::MassMemo::SIZE) % MemoBlock::SIZE;
    if (at == 0) {
        const auto fresh = static_cast<int32_t>(memoPool.size());
        memoPool.push_back(MemoBlock{{}, {}, -1});
        if (memo.last >= 0)
            memoPool[static_cast<size_t>(memo.last)].next = fresh;
        else
            memo.more = fresh;
        memo.last = fresh;
    }
    // Taken after the push_back above, which may move the blocks and would leave an earlier
    // reference dangling.
    MemoBlock& block = memoPool[static_cast<size_t>(memo.last)];
    block.other[at] = other;
    block.event[at] = event;
    ++memo.count;
}

// Lists a queued event of the pair (mass, other) under both masses of the
// pair; otherMass is other when it is a mass, otherwise none.
void RememberPair(const TMass& mass, const TObject* other, const TMass* otherMass, int32_t event) {
    const uint32_t stamp = TColEvent::pairIndex.Stamp();
    Remember(kinetra::MassStore::Memo(mass.Slot()), stamp, other, event);
    // Listing the pair under both masses lets a repeat be recognised whichever of the two reports
    // it. A mass paired with itself is listed once.
    if (otherMass && otherMass != &mass) Remember(kinetra::MassStore::Memo(otherMass->Slot()), stamp, &mass, event);
}

using kinetra::PrefetchSharedCounts;

// Contacts a thread queues at a time (see QueueFirstContacts).
constexpr size_t QUEUED_PIECE = 1024;

}  // namespace

// ---- TPairIndex ----

size_t TPairIndex::Count() const { return count_ + pending_.size(); }

// Enters the waiting pairs, which are already in order. If a pair waits twice, or is in the table
// already, the later place overwrites the earlier one.
void TPairIndex::CatchUp() {
    for (const Pending& p : pending_) Insert(p.outer, p.inner).event = p.event;
    pending_.clear();
}

const TPairIndex::Slot* TPairIndex::Lookup(const TObject* outer, const TObject* inner) {
    CatchUp();
    // Besides saving the probe, this covers a table without slots, where size() - 1 would wrap
    // round and the probe would read out of bounds.
    if (count_ == 0) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = HashPair(outer, inner) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        // A slot with an old stamp ends the run just as an unused one does. Pairs are not removed
        // singly within a round, so a run has no gaps that could hide a later match.
        if (s.stamp != stamp_) return nullptr;
        if (s.outer == outer && s.inner == inner) return &s;
    }
}

// A new pair comes back with event -1, which the caller must fill in. The reference holds only
// until the next insertion, since that may grow the table.
TPairIndex::Slot& TPairIndex::Claim(const TObject* outer, const TObject* inner) {
    CatchUp();
    return Insert(outer, inner);
}

// Returns the pair's slot, making it if needed. The first insertion finds no slots, and 1 * 2 > 0
// grows the table to 1024; the 513th pair gives 1026 > 1024 and doubles it to 2048.
TPairIndex::Slot& TPairIndex::Insert(const TObject* outer, const TObject* inner) {
    // At most half full, so probe runs stay short and always end.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = HashPair(outer, inner) & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.stamp != stamp_) {
            s.outer = outer;
            s.inner = inner;
            s.stamp = stamp_;
            s.event = -1;
            ++count_;
            return s;
        }
        if (s.outer == outer && s.inner == inner) return s;
    }
}

void TPairIndex::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(std::max(MIN_SLOTS, old.size() * 2));
    const size_t mask = slots_.size() - 1;
    // Leftovers of earlier rounds are dropped here. The live slots are placed anew because the
    // wider mask changes where their probes start; count_ stays right, as it counts live slots
    // alone.
    for (const Slot& s : old) {
        if (s.stamp != stamp_) continue;
        size_t i = HashPair(s.outer, s.inner) & mask;
        while (slots_[i].stamp == stamp_) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void TPairIndex::Clear() {
    count_ = 0;
    pending_.clear();
    // Raising the stamp empties the table in constant time. When it wraps to 0, old slots and
    // memos could match a coming stamp again, so they are all reset and counting restarts at 1,
    // keeping 0 for slots not in use.
    if (++stamp_ == 0) {  // after 2^32 flushes the stamps come round again
        for (Slot& s : slots_) s.stamp = 0;
        kinetra::MassStore::ForgetMemos();
        memoPoolStamp = 0;
        stamp_ = 1;
    }
}

// Takes the pair in either order. If the entry is still a plain record, the lookup turns it into
// an event.
std::shared_ptr<TColEvent> TPairIndex::Find(const TObject* a, const TObject* b) {
    Order(a, b);
    const Slot* s = Lookup(a, b);
    if (!s) return nullptr;
    return TColEvent::eventQueue.Made(static_cast<size_t>(s->event));
}

// ---- TQueuedContact ----

std::shared_ptr<TMass> TQueuedContact::Mass() const { return mass->weak_from_this().lock(); }

// The id alone picks the cast, so it must agree with the real type of other. An id outside these
// three gives null.
ObjectPtr TQueuedContact::Other() const {
    switch (id) {
        case TColEvent::MASS_MASS: return static_cast<TMass*>(other)->weak_from_this().lock();
        case TColEvent::MASS_ZONE: return static_cast<TZone*>(other)->weak_from_this().lock();
        case TColEvent::MASS_BOUNDS: return static_cast<TPhysics*>(other)->weak_from_this().lock();
        default: return nullptr;
    }
}

// Tells whether the contact may be queued by plain pointers, which do not keep its objects alive.
// An id outside the three counts as not held, so PushFresh queues such a contact as an event.
bool TQueuedContact::HeldByLists() const {
    if (!mass->HeldByLists()) return false;
    switch (id) {
        case TColEvent::MASS_MASS: return static_cast<const TMass*>(other)->HeldByLists();
        case TColEvent::MASS_ZONE: return static_cast<const TZone*>(other)->link.hold != nullptr;
        case TColEvent::MASS_BOUNDS: return other == TPhysics::currentWorld.get();
        default: return false;
    }
}

// ---- what the queue names ----

namespace {

// Threads that queue contacts at once may mark one object together, with
// the same number; most marks are there already.
void MarkRound(uint64_t& mark, uint64_t round) {
    // Relaxed order is enough: the threads write the same number and read no other data on the
    // strength of it. Loading first spares a write to a shared cache line when the mark is already
    // there.
    std::atomic_ref<uint64_t> at(mark);
    if (at.load(std::memory_order_relaxed) != round) at.store(round, std::memory_order_relaxed);
}

}  // namespace

bool kinetra::QueueNames(const TMass& mass) { return TColEvent::Names(mass); }
bool kinetra::QueueNames(const TZone& zone) { return TColEvent::Names(zone); }
bool kinetra::QueueNames(const TPhysics& world) { return TColEvent::Names(world); }

// Does the marking that Requeue put off, once somebody asks. The work covers places below
// restoredUnnamed_, which is one past the last plain record restored.
void TColEvent::NameRestored() {
    const size_t end = restoredUnnamed_;
    restoredUnnamed_ = 0;
    MakeRoomForNames();
    for (size_t k = 0; k < end; ++k) {
        // An event made in the meantime holds its objects through shared pointers, so it needs no
        // mark.
        if (eventQueue.posted_[k]) continue;
        const TQueuedContact& c = eventQueue.contacts_[k];
        const int32_t otherSlot = c.id == MASS_MASS ? static_cast<const TMass*>(c.other)->Slot() : -1;
        NameObjects({c, c.mass->Slot(), otherSlot});
    }
}

bool TColEvent::Names(const TMass& mass) {
    if (restoredUnnamed_) NameRestored();
    const auto slot = static_cast<size_t>(mass.Slot());
    // A slot past the end has not been marked yet. Marks go by slot and last until the next flush,
    // so the answer can stay true after the record has become an event.
    return slot < namedBySlot_.size() && namedBySlot_[slot] == namingRound_;
}

bool TColEvent::Names(const TZone& zone) {
    if (restoredUnnamed_) NameRestored();
    return zone.namedInQueue_ == namingRound_;
}

bool TColEvent::Names(const TPhysics& world) {
    if (restoredUnnamed_) NameRestored();
    return world.namedInQueue_ == namingRound_;
}

// Must run before NameObjects, which indexes by slot without a bounds check, and outside any
// parallel section, because resizing moves the marks. With 1000 slots in use it makes room for
// 1500.
void TColEvent::MakeRoomForNames() {
    const auto used = static_cast<size_t>(kinetra::MassStore::Used());
    if (namedBySlot_.size() < used) namedBySlot_.resize(used + used / 2, 0);
}

void TColEvent::NameObjects(const HandedContact& handed) {
    const uint64_t round = namingRound_;
    MarkRound(namedBySlot_[static_cast<size_t>(handed.massSlot)], round);
    switch (handed.contact.id) {
        case MASS_MASS: MarkRound(namedBySlot_[static_cast<size_t>(handed.otherSlot)], round); return;
        case MASS_ZONE: MarkRound(static_cast<TZone*>(handed.contact.other)->namedInQueue_, round); return;
        case MASS_BOUNDS: MarkRound(static_cast<TPhysics*>(handed.contact.other)->namedInQueue_, round); return;
        default: return;
    }
}

// ---- TEventQueue ----

const std::shared_ptr<TColEvent>& TEventQueue::Made(size_t k) const {
    // An empty pointer means the entry is still a plain record, and unmade_ counts those. Once
    // made, the event is what counts: MergeAt updates it and leaves the record as it was. The
    // returned reference lasts until the queue's next Push may move the vector.
    std::shared_ptr<TColEvent>& ev = posted_[k];
    if (!ev) {
        ev = TColEvent::EventOf(contacts_[k]);
        --unmade_;
    }
    return ev;
}

void TEventQueue::MakeFrom(size_t k) const {
    if (unmade_ == 0) return;
    for (; k < posted_.size(); ++k) {
        // The contacts' objects lie about the heap: ask for the shared
        // counts that making a later event takes.
        if (k + PREFETCH_AHEAD < posted_.size() && !posted_[k + PREFETCH_AHEAD]) {
            const TQueuedContact& later = contacts_[k + PREFETCH_AHEAD];
            PrefetchSharedCounts(later.mass);
            PrefetchSharedCounts(later.other);
        }
        Made(k);
    }
}

std::vector<std::shared_ptr<TColEvent>>::const_iterator TEventQueue::begin() const {
    // Iteration hands out the stored pointers directly, so the unpolled entries must all be made
    // first; otherwise a reader would meet null ones.
    MakeFrom(head_);
    return posted_.cbegin() + static_cast<std::ptrdiff_t>(head_);
}

const std::vector<std::shared_ptr<TColEvent>>& TEventQueue::Posted() const {
    MakeFrom(0);
    return posted_;
}

int32_t TEventQueue::Push(std::shared_ptr<TColEvent> event) {
    const auto place = static_cast<int32_t>(posted_.size());
    posted_.push_back(std::move(event));
    // An unused record keeps contacts_ and posted_ the same length, as both are indexed by one
    // place.
    contacts_.emplace_back();
    return place;
}

int32_t TEventQueue::Push(const TQueuedContact& contact) {
    const auto place = static_cast<int32_t>(posted_.size());
    posted_.emplace_back();
    contacts_.push_back(contact);
    ++unmade_;
    // Signals that the queue now refers to objects by plain pointer; Flush lets go of what was
    // kept on that account.
    kinetra::ReleaseDeferral::queueNamesObjects = true;
    return place;
}

// ---- TColEvent ----

std::shared_ptr<TColEvent> TColEvent::NewEvent() {
    if (spare_.empty()) {
        // A scene that gains contacts slowly would allocate on every new
        // high; making a quarter more at once keeps steady steps allocation-free.
        const size_t batch = std::max<size_t>(32, made_ / 4);
        // A quarter of the events made so far, but at least 32: after 100 events the batch is 32,
        // after 200 it is 50.
        spare_.reserve(batch);
        for (size_t k = 0; k < batch; ++k) spare_.push_back(std::make_shared<TColEvent>());
        made_ += batch;
    }
    std::shared_ptr<TColEvent> ev = std::move(spare_.back());
    spare_.pop_back();
    // The spare events lie about the heap: ask for one that comes later.
    if (spare_.size() > PREFETCH_AHEAD) {
        // Spares are taken from the back, so this is the one that the ninth call from now will
        // hand out, if none are returned before then.
        const TColEvent* later = spare_[spare_.size() - 1 - PREFETCH_AHEAD].get();
        PrefetchSharedCounts(later);
        __builtin_prefetch(later, 1);
    }
    return ev;
}

// Turns a record into an event that shares ownership of both objects. A reused spare still carries
// old numbers, so each field set here must be overwritten.
std::shared_ptr<TColEvent> TColEvent::EventOf(const TQueuedContact& contact) {
    std::shared_ptr<TColEvent> ev = NewEvent();
    ev->id = contact.id;
    ev->obj1 = contact.Mass();
    ev->obj2 = contact.Other();
    ev->x = contact.x;
    ev->y = contact.y;
    ev->force = contact.force;
    return ev;
}

namespace {

// A repeated contact of a pair, into its event or its queued contact.
template <class Queued>
void MergeNumbers(Queued& queued, float x, float y, float force, int mode) {
    // The position is always that of the latest contact; the mode affects the force alone. Forces
    // 2 and then 3 leave 3 under MODE_REPLACE and 5 otherwise.
    queued.x = x;
    queued.y = y;
    if (mode == TColEvent::MODE_REPLACE)
        queued.force = force;
    else
        queued.force = queued.force + force;
}

}  // namespace

void TColEvent::MergeAt(int32_t place, float x, float y, float force, int mode) {
    const auto k = static_cast<size_t>(place);
    if (TColEvent* made = eventQueue.posted_[k].get())
        MergeNumbers(*made, x, y, force, mode);
    else
        MergeNumbers(eventQueue.contacts_[k], x, y, force, mode);
}

// Events without a first mass also arrive here, and no memo can list them. Clearing memosComplete_
// makes later posts of unknown pairs ask the index instead of taking them for new.
int32_t TColEvent::Append(std::shared_ptr<TColEvent> event, TPairIndex::Slot& slot) {
    slot.event = eventQueue.Push(std::move(event));
    memosComplete_ = false;  // from here on the index has the last word
    return slot.event;
}

// Finds the kind from the real type of other. A null other matches none of the casts and becomes
// MASS_CUSTOM.
std::shared_ptr<TColEvent> TColEvent::Create(const std::shared_ptr<TMass>& mass,
                                             const ObjectPtr& other, float x, float y,
                                             float force) {
    std::shared_ptr<TColEvent> ev = NewEvent();
    TObject* o = other.get();
    if (dynamic_cast<TMass*>(o))
        ev->id = MASS_MASS;
    else if (dynamic_cast<TZone*>(o))
        ev->id = MASS_ZONE;
    else if (dynamic_cast<TPhysics*>(o))
        ev->id = MASS_BOUNDS;
    else
        ev->id = MASS_CUSTOM;
    ev->obj1 = mass;
    ev->obj2 = other;
    ev->x = x;
    ev->y = y;
    ev->force = force;
    return ev;
}

int TColEvent::SetMode(int mode) {
    postMode = mode;
    return 0;
}

int TColEvent::Emit(const std::shared_ptr<TColEvent>& event) {
    ObjectPtr data = event;
    if (platform::HasHooks(colHookId)) {
        BeforeOutsideCode();
        data = platform::RunHooks(colHookId, std::move(data));
    }
    // Callbacks can replace the event or drop it by returning something that is not an event. The
    // mode is read after they have run, so a change they make applies to this very event.
    if (postMode != MODE_DISCARD && dynamic_cast<TColEvent*>(data.get()))
        Post(std::static_pointer_cast<TColEvent>(data), postMode);
    return 0;
}

int TColEvent::Post(const std::shared_ptr<TColEvent>& event, int mode) {
    if (!event) return 0;
    if (TMass* mass = event->obj1.get()) {
        // The memos of a mass's events know its pairs as the index does.
        const uint32_t stamp = pairIndex.Stamp();
        TObject* other = event->obj2.get();
        kinetra::MassMemo& memo = kinetra::MassStore::Memo(mass->Slot());
        if (const int32_t queued = Recall(memo, stamp, other); queued >= 0) {
            MergeAt(queued, event->x, event->y, event->force, mode);
            return 0;
        }
        // While the memos list the whole queue, a failed Recall proves the pair new and the index
        // is skipped. Otherwise the index decides, and the pair is then listed in the memos so
        // that its next repeat is found there.
        const int32_t queued = memosComplete_ ? QueueNew(event, mass, other) : PostByIndex(event, mode);
        RememberPair(*mass, other, dynamic_cast<TMass*>(other), queued);
        return 0;
    }
    PostByIndex(event, mode);
    return 0;
}

int32_t TColEvent::PostByIndex(const std::shared_ptr<TColEvent>& event, int mode) {
    const TObject* a = event->obj1.get();
    const TObject* b = event->obj2.get();
    TPairIndex::Order(a, b);
    TPairIndex::Slot& slot = pairIndex.Claim(a, b);
    if (slot.event < 0) return Append(event, slot);
    MergeAt(slot.event, event->x, event->y, event->force, mode);
    return slot.event;
}

std::shared_ptr<TColEvent> TColEvent::Poll() {
    if (eventQueue.IsEmpty()) {
        currentEvent.reset();
        return nullptr;
    }
    // Only head_ moves. The entry stays in the queue and the index until Flush, so a later contact
    // of the pair is merged into the event already polled.
    currentEvent = eventQueue.Made(eventQueue.head_++);
    return currentEvent;
}

std::shared_ptr<TColEvent> TColEvent::Peek() {
    if (eventQueue.IsEmpty()) return nullptr;
    return eventQueue.Made(eventQueue.head_);
}

std::shared_ptr<TColEvent> TColEvent::Seek(const ObjectPtr& a, const ObjectPtr& b) {
    // A null b stands for the current world, which is how contacts with the bounds are looked up.
    const TObject* other = b ? b.get() : TPhysics::currentWorld.get();
    return pairIndex.Find(a.get(), other);
}

int TColEvent::Flush() {
    // Dropped first because Recycle takes back an event only when the queue holds its last
    // reference.
    currentEvent.reset();
    std::vector<std::shared_ptr<TColEvent>>& posted = eventQueue.posted_;
    // If no entry was ever made into an event, there is nothing to recycle and the scan is
    // skipped.
    if (eventQueue.unmade_ < posted.size()) {
        for (std::shared_ptr<TColEvent>& ev : posted)
            if (ev) Recycle(ev);
    }
    posted.clear();
    eventQueue.contacts_.clear();
    eventQueue.unmade_ = 0;
    eventQueue.head_ = 0;
    pairIndex.Clear();
    // With the queue empty and the stamp raised, empty memos list it completely, so the short path
    // is open again.
    memosComplete_ = true;
    // Nothing names an object by a plain pointer any more.
    ++namingRound_;
    restoredUnnamed_ = 0;
    // Has to follow the clearing of contacts_ and the new round: until then the queue could still
    // point at the objects let go of here.
    kinetra::ReleaseDeferral::ReleaseKeptForQueue();
    return 0;
}

void TColEvent::Recycle(std::shared_ptr<TColEvent>& ev) {
    if (ev.use_count() != 1) {
        ev.reset();  // held elsewhere: it stays as it is
        return;
    }
    // Lets go of the objects now, so a waiting spare does not keep them alive.
    ev->obj1.reset();
    ev->obj2.reset();
    spare_.push_back(std::move(ev));
}

std::shared_ptr<TColEvent> TColEvent::GetCurrent() { return currentEvent; }

// Rebuilds the queue from a caller's saved state. For each place a held event is reused and
// refilled; failing that, a plain contact is taken if queued offers one; failing that, a spare
// event is filled.
void TColEvent::Requeue(size_t count, size_t polled, const void* context, HeldEvent held, QueuedAs queued,
                        FillEvent fill) {
    Flush();
    std::vector<std::shared_ptr<TColEvent>>& posted = eventQueue.posted_;
    std::vector<TQueuedContact>& contacts = eventQueue.contacts_;
    std::vector<TPairIndex::Pending>& pending = pairIndex.pending_;
    posted.resize(count);
    contacts.resize(count);
    pending.resize(count);
    size_t unmade = 0;
    for (size_t k = 0; k < count; ++k) {
        std::shared_ptr<TColEvent> ev = held(context, k);
        HandedContact handed;
        const TObject* a;
        const TObject* b;
        if (!ev && queued(context, k, handed)) {
            // Named only if something is let go of before the next flush:
            // most restores are stepped on at once.
            contacts[k] = handed.contact;
            a = handed.contact.mass;
            b = handed.contact.other;
            ++unmade;
            restoredUnnamed_ = k + 1;
        } else {
            if (!ev) ev = NewEvent();
            fill(context, k, *ev);
            a = ev->obj1.get();
            b = ev->obj2.get();
            posted[k] = std::move(ev);
        }
        TPairIndex::Order(a, b);
        // The pairs just wait here, so a restored queue that is flushed without a lookup costs no
        // hashing.
        pending[k] = {a, b, static_cast<int32_t>(k)};
    }
    eventQueue.unmade_ = unmade;
    if (unmade > 0) kinetra::ReleaseDeferral::queueNamesObjects = true;
    // Keeps head_ within the queue: 7 polled out of 5 restored entries gives 5, an empty
    // remainder.
    eventQueue.head_ = std::min(polled, posted.size());
    memosComplete_ = false;  // the masses' memos know none of them
}

std::shared_ptr<TMass> TColEvent::GetMass2() const { return std::dynamic_pointer_cast<TMass>(obj2); }

std::shared_ptr<TZone> TColEvent::GetZone() const { return std::dynamic_pointer_cast<TZone>(obj2); }

void TColEvent::EmitContact(TMass& mass, int id, TObject& other, float x, float y, float force) {
    // Only masses have a slot; -1 tells the later steps that other is something else.
    const int32_t otherSlot = id == MASS_MASS ? static_cast<TMass&>(other).Slot() : -1;
    EmitContact(mass.Slot(), id, other, otherSlot, x, y, force);
}

void TColEvent::EmitContact(int32_t slot, int id, TObject& other, int32_t otherSlot, float x, float y,
                            float force) {
    // An active log that takes the contact ends the work here; BeforeOutsideCode publishes the log
    // before callbacks can read the queue.
    if (kinetra::StepLog::active && kinetra::StepLog::Take(slot, id, other, otherSlot, x, y, force)) return;
    TMass& mass = *kinetra::MassStore::Cold(slot).owner;
    const HandedContact handed{{&mass, &other, id, x, y, force}, slot, otherSlot};
    const TQueuedContact& contact = handed.contact;
    if (!platform::HasHooks(colHookId)) {
        if (postMode == MODE_DISCARD) return;
        // The pair's event from the mass's memo, which lists it under both
        // masses of a pair; while the memos list every queued event, a pair
        // the memo does not know is new, and the index need not be asked.
        const uint32_t stamp = pairIndex.Stamp();
        kinetra::MassMemo& memo = kinetra::MassStore::Memo(slot);
        if (const int32_t queued = Recall(memo, stamp, &other); queued >= 0) {
            MergeAt(queued, x, y, force, postMode);
            return;
        }
        const int32_t place = memosComplete_ ? QueueNew(handed) : QueueContact(handed);
        RememberPair(mass, &other, otherSlot >= 0 ? kinetra::MassStore::Cold(otherSlot).owner : nullptr, place);
        return;
    }
    // Callbacks need a real event, so one is made even under MODE_DISCARD; Emit checks the mode
    // afterwards.
    std::shared_ptr<TColEvent> ev = EventOf(contact);
    Emit(ev);
    Recycle(ev);  // merged away or dropped by a callback, and kept by nobody: reuse it
}

int32_t TColEvent::QueueContact(const HandedContact& handed) {
    const TQueuedContact& contact = handed.contact;
    const TObject* a = contact.mass;
    const TObject* b = contact.other;
    TPairIndex::Order(a, b);
    TPairIndex::Slot& entry = pairIndex.Claim(a, b);
    if (entry.event >= 0) {
        MergeAt(entry.event, contact.x, contact.y, contact.force, postMode);
        return entry.event;
    }
    // The slot reference is still good, because PushFresh adds nothing to the index.
    entry.event = PushFresh(handed);
    return entry.event;
}

int32_t TColEvent::PushFresh(const HandedContact& handed) {
    // A contact of objects that something may let go of unseen (a mass no
    // list holds, which only outside code brings in) goes as its event.
    if (!handed.contact.HeldByLists()) return eventQueue.Push(EventOf(handed.contact));
    MakeRoomForNames();
    NameObjects(handed);
    return eventQueue.Push(handed.contact);
}

// Queues count contacts in bulk as plain records, without looking for repeats. The pairs must
// therefore be new and differ from one another, and the objects must be ones that lists hold,
// since neither is checked.
void TColEvent::QueueFirstContacts(size_t count, int threads, GiveContact contact, const void* context) {
    if (count == 0) return;
    std::vector<std::shared_ptr<TColEvent>>& posted = eventQueue.posted_;
    std::vector<TQueuedContact>& contacts = eventQueue.contacts_;
    std::vector<TPairIndex::Pending>& pending = pairIndex.pending_;
    const size_t base = posted.size();
    // Kept apart from base because CatchUp empties pending_ while the queue keeps its entries.
    // With 100 entries queued and none waiting, the first contact goes to place 100 and its pair
    // to pending_[0], carrying event 100.
    const size_t pendingBase = pending.size();
    kinetra::ResizeWithRoom(posted, base + count);
    kinetra::ResizeWithRoom(contacts, base + count);
    kinetra::ResizeWithRoom(pending, pendingBase + count);
    MakeRoomForNames();
    // All vectors have their final size by now, so nothing moves while threads write. Each k fills
    // its own places, and only the marks may be written by several threads.
    kinetra::ParallelFor(threads, count, QUEUED_PIECE, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const HandedContact handed = contact(context, k);
            NameObjects(handed);
            const TQueuedContact& c = handed.contact;
            contacts[base + k] = c;
            const TObject* a = c.mass;
            const TObject* b = c.other;
            TPairIndex::Order(a, b);
            pending[pendingBase + k] = {a, b, static_cast<int32_t>(base + k)};
        }
    });
    eventQueue.unmade_ += count;
    kinetra::ReleaseDeferral::queueNamesObjects = true;
    memosComplete_ = false;  // the memos do not list them
}

void TColEvent::BeforeOutsideCode() {
    kinetra::StepLog::Publish();  // the outside code may read the queue
    kinetra::OutsideCode::Runs();
}

// Notes the place the next entry will get, so it must be called before the matching Push;
// afterwards the number would be one too high.
void TColEvent::IndexWhenConsulted(const TObject* a, const TObject* b) {
    TPairIndex::Order(a, b);
    pairIndex.pending_.push_back({a, b, static_cast<int32_t>(eventQueue.posted_.size())});
}

int32_t TColEvent::QueueNew(std::shared_ptr<TColEvent> event, const TObject* a, const TObject* b) {
    IndexWhenConsulted(a, b);
    return eventQueue.Push(std::move(event));
}

int32_t TColEvent::QueueNew(const HandedContact& handed) {
    IndexWhenConsulted(handed.contact.mass, handed.contact.other);
    return PushFresh(handed);
}
