#include "physics/colevent.h"

#include <algorithm>

#include "physics/mass.h"
#include "physics/step/parallel_for.h"
#include "physics/step/room.h"
#include "physics/step/step_log.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/hooks.h"

namespace {

size_t HashPair(const TObject* a, const TObject* b) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a)) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(b)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h);
}

constexpr size_t MIN_SLOTS = 1024;
constexpr size_t PREFETCH_AHEAD = 8;

// The blocks of the masses' memos past their first few entries, for the
// pair index's current flush stamp.
struct MemoBlock {
    static constexpr int SIZE = 6;
    const TObject* other[SIZE];
    TColEvent* event[SIZE];
    int32_t next;
};
std::vector<MemoBlock> memoPool;
uint32_t memoPoolStamp = 0;

TColEvent* Recall(const kinetra::MassMemo& memo, uint32_t stamp, const TObject* other) {
    if (memo.stamp != stamp) return nullptr;
    const uint32_t here = std::min<uint32_t>(memo.count, kinetra::MassMemo::SIZE);
    for (uint32_t k = 0; k < here; ++k)
        if (memo.other[k] == other) return memo.event[k];
    uint32_t left = memo.count - here;
    for (int32_t b = memo.more; left > 0; b = memoPool[static_cast<size_t>(b)].next) {
        const MemoBlock& block = memoPool[static_cast<size_t>(b)];
        const uint32_t n = std::min<uint32_t>(left, MemoBlock::SIZE);
        for (uint32_t k = 0; k < n; ++k)
            if (block.other[k] == other) return block.event[k];
        left -= n;
    }
    return nullptr;
}

void Remember(kinetra::MassMemo& memo, uint32_t stamp, const TObject* other, TColEvent* event) {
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
    if (memoPoolStamp != stamp) {  // the first block since the flush
        memoPool.clear();
        memoPoolStamp = stamp;
    }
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
    MemoBlock& block = memoPool[static_cast<size_t>(memo.last)];
    block.other[at] = other;
    block.event[at] = event;
    ++memo.count;
}

// Lists a queued event of the pair (mass, other) under both masses of the
// pair; otherMass is other when it is a mass, otherwise none.
void RememberPair(const TMass& mass, const TObject* other, const TMass* otherMass, TColEvent* event) {
    const uint32_t stamp = TColEvent::pairIndex.Stamp();
    Remember(kinetra::MassStore::Memo(mass.Slot()), stamp, other, event);
    if (otherMass && otherMass != &mass) Remember(kinetra::MassStore::Memo(otherMass->Slot()), stamp, &mass, event);
}

using kinetra::PrefetchSharedCounts;
using kinetra::PrefetchSharedObject;

// Contacts a thread queues at a time (see QueueFirstContacts).
constexpr size_t QUEUED_PIECE = 1024;

// Asks for the lines that letting go of events[k + ...] will touch: the
// events and their masses lie about the heap, so the event comes first and
// its masses once the event has come.
void PrefetchAhead(const std::vector<std::shared_ptr<TColEvent>>& events, size_t k) {
    if (k + 2 * PREFETCH_AHEAD < events.size()) {
        if (const TColEvent* later = events[k + 2 * PREFETCH_AHEAD].get()) {
            PrefetchSharedCounts(later);
            __builtin_prefetch(later, 1);
        }
    }
    if (k + PREFETCH_AHEAD < events.size()) {
        if (const TColEvent* later = events[k + PREFETCH_AHEAD].get()) {
            PrefetchSharedCounts(later->obj1.get());
            PrefetchSharedCounts(later->obj2.get());
        }
    }
}

// The shared reference of an object that the step passes by reference.
ObjectPtr Shared(int id, TObject& other) {
    switch (id) {
        case TColEvent::MASS_MASS: return static_cast<TMass&>(other).weak_from_this().lock();
        case TColEvent::MASS_ZONE: return static_cast<TZone&>(other).weak_from_this().lock();
        case TColEvent::MASS_BOUNDS: return static_cast<TPhysics&>(other).weak_from_this().lock();
        default: return nullptr;
    }
}

}  // namespace

// ---- TPairIndex ----

size_t TPairIndex::Count() const { return count_ + pending_.size(); }

void TPairIndex::CatchUp() {
    for (const Pending& p : pending_) Insert(p.outer, p.inner).event = p.event;
    pending_.clear();
}

const TPairIndex::Slot* TPairIndex::Lookup(const TObject* outer, const TObject* inner) {
    CatchUp();
    if (count_ == 0) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = HashPair(outer, inner) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.stamp != stamp_) return nullptr;
        if (s.outer == outer && s.inner == inner) return &s;
    }
}

TPairIndex::Slot& TPairIndex::Claim(const TObject* outer, const TObject* inner) {
    CatchUp();
    return Insert(outer, inner);
}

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
    if (++stamp_ == 0) {  // after 2^32 flushes the stamps come round again
        for (Slot& s : slots_) s.stamp = 0;
        kinetra::MassStore::ForgetMemos();
        memoPoolStamp = 0;
        stamp_ = 1;
    }
}

std::shared_ptr<TColEvent> TPairIndex::Find(const TObject* a, const TObject* b) {
    Order(a, b);
    const Slot* s = Lookup(a, b);
    if (!s) return nullptr;
    return TColEvent::eventQueue.posted_[static_cast<size_t>(s->event)];
}

// ---- TColEvent ----

std::shared_ptr<TColEvent> TColEvent::NewEvent() {
    if (spare_.empty()) {
        // A scene that gains contacts slowly would allocate on every new
        // high; making a quarter more at once keeps steady steps allocation-free.
        const size_t batch = std::max<size_t>(32, made_ / 4);
        spare_.reserve(batch);
        for (size_t k = 0; k < batch; ++k) spare_.push_back(std::make_shared<TColEvent>());
        made_ += batch;
    }
    std::shared_ptr<TColEvent> ev = std::move(spare_.back());
    spare_.pop_back();
    // The spare events lie about the heap: ask for one that comes later.
    if (spare_.size() > PREFETCH_AHEAD) {
        const TColEvent* later = spare_[spare_.size() - 1 - PREFETCH_AHEAD].get();
        PrefetchSharedCounts(later);
        __builtin_prefetch(later, 1);
    }
    return ev;
}

std::shared_ptr<TColEvent> TColEvent::ContactEvent(TMass& mass, int id, TObject& other, float x, float y,
                                                   float force) {
    std::shared_ptr<TColEvent> ev = NewEvent();
    Fill(*ev, mass, id, other, x, y, force);
    return ev;
}

void TColEvent::Fill(TColEvent& ev, TMass& mass, int id, TObject& other, float x, float y, float force) {
    ev.id = id;
    ev.obj1 = mass.weak_from_this().lock();
    ev.obj2 = Shared(id, other);
    ev.x = x;
    ev.y = y;
    ev.force = force;
}

void TColEvent::Merge(TColEvent& queued, float x, float y, float force, int mode) {
    queued.x = x;
    queued.y = y;
    if (mode == MODE_REPLACE)
        queued.force = force;
    else
        queued.force = queued.force + force;
}

void TColEvent::Append(std::shared_ptr<TColEvent> event, TPairIndex::Slot& slot) {
    slot.event = static_cast<int32_t>(eventQueue.posted_.size());
    eventQueue.posted_.push_back(std::move(event));
    memosComplete_ = false;  // from here on the index has the last word
}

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
        if (TColEvent* queued = Recall(memo, stamp, other)) {
            Merge(*queued, event->x, event->y, event->force, mode);
            return 0;
        }
        TColEvent* queued = memosComplete_ ? QueueNew(event, mass, other) : PostByIndex(event, mode);
        RememberPair(*mass, other, dynamic_cast<TMass*>(other), queued);
        return 0;
    }
    PostByIndex(event, mode);
    return 0;
}

TColEvent* TColEvent::PostByIndex(const std::shared_ptr<TColEvent>& event, int mode) {
    const TObject* a = event->obj1.get();
    const TObject* b = event->obj2.get();
    TPairIndex::Order(a, b);
    TPairIndex::Slot& slot = pairIndex.Claim(a, b);
    if (slot.event < 0) {
        Append(event, slot);
        return event.get();
    }
    TColEvent& queued = *eventQueue.posted_[static_cast<size_t>(slot.event)];
    Merge(queued, event->x, event->y, event->force, mode);
    return &queued;
}

std::shared_ptr<TColEvent> TColEvent::Poll() {
    if (eventQueue.IsEmpty()) {
        currentEvent.reset();
        return nullptr;
    }
    currentEvent = eventQueue.posted_[eventQueue.head_++];
    return currentEvent;
}

std::shared_ptr<TColEvent> TColEvent::Peek() {
    if (eventQueue.IsEmpty()) return nullptr;
    return eventQueue.posted_[eventQueue.head_];
}

std::shared_ptr<TColEvent> TColEvent::Seek(const ObjectPtr& a, const ObjectPtr& b) {
    const TObject* other = b ? b.get() : TPhysics::currentWorld.get();
    return pairIndex.Find(a.get(), other);
}

int TColEvent::Flush() {
    FlushForStep();
    ReleaseRetired();
    return 0;
}

void TColEvent::FlushForStep() {
    ReleaseRetired();
    currentEvent.reset();
    // Whether an event is held elsewhere is looked at when it is taken back
    // or let go, so that the step reads each event once.
    retired_.swap(eventQueue.posted_);
    eventQueue.posted_.clear();
    eventQueue.head_ = 0;
    pairIndex.Clear();
    memosComplete_ = true;
}

void TColEvent::Recycle(std::shared_ptr<TColEvent>& ev) {
    if (ev.use_count() != 1) {
        ev.reset();  // held elsewhere: it stays as it is
        return;
    }
    ev->obj1.reset();
    ev->obj2.reset();
    spare_.push_back(std::move(ev));
}

void TColEvent::ReleaseRetired() {
    for (size_t k = 0; k < retired_.size(); ++k) {
        PrefetchAhead(retired_, k);
        if (retired_[k]) Recycle(retired_[k]);
    }
    retired_.clear();
    retiredNext_ = 0;
}

bool TColEvent::IsFreeEventOf(const std::shared_ptr<TColEvent>& ev, const TMass& mass, int id,
                              const TObject& other) {
    return ev && ev->obj1.get() == &mass && ev->obj2.get() == &other && ev->id == id && ev.use_count() == 1;
}

std::shared_ptr<TColEvent> TColEvent::TakeBack(const TMass& mass, int id, const TObject& other) {
    // A steady scene makes the same contacts in nearly the same order step
    // after step: look a few events past the last one taken back.
    constexpr size_t WINDOW = 16;
    const size_t end = std::min(retired_.size(), retiredNext_ + WINDOW);
    for (size_t k = retiredNext_; k < end; ++k) {
        if (k + 2 * PREFETCH_AHEAD < retired_.size()) PrefetchSharedObject(retired_[k + 2 * PREFETCH_AHEAD].get());
        if (IsFreeEventOf(retired_[k], mass, id, other)) {
            retiredNext_ = k + 1;
            return std::move(retired_[k]);
        }
    }
    return nullptr;
}

std::shared_ptr<TColEvent> TColEvent::GetCurrent() { return currentEvent; }

namespace {

// The events of a queue being put back by their two objects: an open
// addressing table of their places, each beside some bits of its key's hash
// so that a search reads an event only where it will most likely find it.
class EventsByObjects {
public:
    // The key of a pair, the same in either order.
    static uint64_t Key(const TObject* obj1, const TObject* obj2) {
        if (reinterpret_cast<uintptr_t>(obj2) < reinterpret_cast<uintptr_t>(obj1)) std::swap(obj1, obj2);
        const uint64_t a = reinterpret_cast<uintptr_t>(obj1) * 0x9E3779B97F4A7C15ull;
        const uint64_t b = reinterpret_cast<uintptr_t>(obj2) * 0xC2B2AE3D27D4EB4Full;
        return (a ^ (b >> 29) ^ (b << 35)) * 0xD6E8FEB86659FD93ull;
    }

    void Reset(size_t events) {
        size_t room = 16;
        while (room < 2 * events) room *= 2;
        entries_.assign(room, Entry{});
        mask_ = room - 1;
    }
    void Add(uint64_t key, uint32_t place) {
        size_t at = Home(key);
        while (entries_[at].place) at = (at + 1) & mask_;
        entries_[at] = {place + 1, Tag(key)};
    }
    void Prefetch(uint64_t key) const { __builtin_prefetch(&entries_[Home(key)]); }
    // The first place added under a key like this one, or -1.
    int64_t First(uint64_t key) const {
        for (size_t at = Home(key); entries_[at].place; at = (at + 1) & mask_)
            if (entries_[at].tag == Tag(key)) return static_cast<int64_t>(entries_[at].place) - 1;
        return -1;
    }
    // Calls found(place) for each place added under a key like this one,
    // until it returns true.
    template <class Found>
    void Find(uint64_t key, Found found) const {
        for (size_t at = Home(key); entries_[at].place; at = (at + 1) & mask_)
            if (entries_[at].tag == Tag(key) && found(entries_[at].place - 1)) return;
    }

private:
    struct Entry {
        uint32_t place = 0;  // the place + 1; 0 for none
        uint32_t tag = 0;
    };
    size_t Home(uint64_t key) const { return static_cast<size_t>(key >> 32) & mask_; }
    static uint32_t Tag(uint64_t key) { return static_cast<uint32_t>(key); }

    std::vector<Entry> entries_;
    size_t mask_ = 0;
};

EventsByObjects oldEvents;

}  // namespace

void TColEvent::Requeue(size_t count, size_t polled, const void* context, HeldEvent held, EventObjects objects,
                        FillEvent fill) {
    ReleaseRetired();
    currentEvent.reset();
    std::vector<std::shared_ptr<TColEvent>> old;
    old.swap(eventQueue.posted_);
    eventQueue.head_ = 0;
    eventQueue.posted_.reserve(count);

    // The old events by their objects, to be filled again for the places of
    // the same objects: from the pairs the index holds back for the events
    // queued in bulk when they are all such, as they are after a step, or
    // else from the events.
    oldEvents.Reset(old.size());
    const std::vector<TPairIndex::Pending>& bulk = pairIndex.pending_;
    if (bulk.size() == old.size()) {
        for (const TPairIndex::Pending& p : bulk)
            oldEvents.Add(EventsByObjects::Key(p.outer, p.inner), static_cast<uint32_t>(p.event));
    } else {
        for (size_t j = 0; j < old.size(); ++j) {
            if (j + 2 * PREFETCH_AHEAD < old.size()) PrefetchSharedObject(old[j + 2 * PREFETCH_AHEAD].get());
            const TColEvent& ev = *old[j];
            oldEvents.Add(EventsByObjects::Key(ev.obj1.get(), ev.obj2.get()), static_cast<uint32_t>(j));
        }
    }
    pairIndex.Clear();
    auto take = [&](uint64_t key, const TObject* obj1, const TObject* obj2) {
        std::shared_ptr<TColEvent> found;
        oldEvents.Find(key, [&](uint32_t j) {
            const std::shared_ptr<TColEvent>& ev = old[j];
            if (!ev || ev->obj1.get() != obj1 || ev->obj2.get() != obj2 || ev.use_count() != 1) return false;
            found = std::move(old[j]);
            return true;
        });
        return found;
    };

    size_t spare = old.size();  // old events from here on are taken or held elsewhere
    // The objects of the places ahead, asked for once: 2 * PREFETCH_AHEAD
    // places ahead the table is asked for their key, PREFETCH_AHEAD ahead
    // the old event it names or else the objects an event will take
    // references to.
    struct Ahead {
        const TObject* obj1;
        const TObject* obj2;
        uint64_t key;
    };
    constexpr size_t RING = 32;
    static_assert(RING > 2 * PREFETCH_AHEAD);
    Ahead ahead[RING];
    auto look = [&](size_t k) {
        Ahead& a = ahead[k % RING];
        objects(context, k, a.obj1, a.obj2);
        a.key = EventsByObjects::Key(a.obj1, a.obj2);
        oldEvents.Prefetch(a.key);
    };
    for (size_t k = 0; k < std::min(count, 2 * PREFETCH_AHEAD); ++k) look(k);
    for (size_t k = 0; k < count; ++k) {
        if (k + 2 * PREFETCH_AHEAD < count) look(k + 2 * PREFETCH_AHEAD);
        if (k + PREFETCH_AHEAD < count) {
            const Ahead& a = ahead[(k + PREFETCH_AHEAD) % RING];
            const int64_t j = oldEvents.First(a.key);
            if (j >= 0 && old[static_cast<size_t>(j)]) {
                PrefetchSharedObject<1>(old[static_cast<size_t>(j)].get());
            } else {
                if (a.obj1) PrefetchSharedCounts(a.obj1);
                if (a.obj2) PrefetchSharedCounts(a.obj2);
            }
        }
        // And for the next old events of other objects, and the shared
        // counts of the objects they will let go.
        if (spare > 2 * PREFETCH_AHEAD && old[spare - 1 - 2 * PREFETCH_AHEAD])
            PrefetchSharedObject<1>(old[spare - 1 - 2 * PREFETCH_AHEAD].get());
        if (spare > PREFETCH_AHEAD) {
            if (const TColEvent* later = old[spare - 1 - PREFETCH_AHEAD].get()) {
                PrefetchSharedCounts(later->obj1.get());
                PrefetchSharedCounts(later->obj2.get());
            }
        }

        std::shared_ptr<TColEvent> ev = held(context, k);
        if (!ev) {
            const Ahead& a = ahead[k % RING];
            ev = take(a.key, a.obj1, a.obj2);
        }
        if (!ev) {
            // An old event of other objects, from the back, as the places
            // of the same objects are taken from the front.
            while (spare > 0 && (!old[spare - 1] || old[spare - 1].use_count() != 1)) --spare;
            ev = spare > 0 ? std::move(old[--spare]) : NewEvent();
        }
        fill(context, k, *ev);
        const TObject* a = ev->obj1.get();
        const TObject* b = ev->obj2.get();
        TPairIndex::Order(a, b);
        pairIndex.pending_.push_back({a, b, static_cast<int32_t>(eventQueue.posted_.size())});
        eventQueue.posted_.push_back(std::move(ev));
    }
    for (std::shared_ptr<TColEvent>& ev : old)
        if (ev) Recycle(ev);
    eventQueue.head_ = std::min(polled, eventQueue.posted_.size());
    memosComplete_ = false;  // the masses' memos know none of them
}

std::shared_ptr<TMass> TColEvent::GetMass2() const { return std::dynamic_pointer_cast<TMass>(obj2); }

std::shared_ptr<TZone> TColEvent::GetZone() const { return std::dynamic_pointer_cast<TZone>(obj2); }

void TColEvent::EmitContact(TMass& mass, int id, TObject& other, float x, float y, float force) {
    const int32_t otherSlot = id == MASS_MASS ? static_cast<TMass&>(other).Slot() : -1;
    EmitContact(mass.Slot(), id, other, otherSlot, x, y, force);
}

void TColEvent::EmitContact(int32_t slot, int id, TObject& other, int32_t otherSlot, float x, float y,
                            float force) {
    if (kinetra::StepLog::active && kinetra::StepLog::Take(slot, id, other, otherSlot, x, y, force)) return;
    TMass& mass = *kinetra::MassStore::Cold(slot).owner;
    const bool hooked = platform::HasHooks(colHookId);
    if (!hooked) {
        if (postMode == MODE_DISCARD) return;
        // The pair's event from the mass's memo, which lists it under both
        // masses of a pair; while the memos list every queued event, a pair
        // the memo does not know is new, and the index need not be asked.
        const uint32_t stamp = pairIndex.Stamp();
        kinetra::MassMemo& memo = kinetra::MassStore::Memo(slot);
        if (TColEvent* queued = Recall(memo, stamp, &other)) {
            Merge(*queued, x, y, force, postMode);
            return;
        }
        TColEvent* event = memosComplete_ ? QueueNew(FirstContactEvent(mass, id, other, x, y, force), &mass, &other)
                                          : QueueContact(mass, id, other, x, y, force);
        RememberPair(mass, &other, otherSlot >= 0 ? kinetra::MassStore::Cold(otherSlot).owner : nullptr, event);
        return;
    }
    std::shared_ptr<TColEvent> ev = ContactEvent(mass, id, other, x, y, force);
    Emit(ev);
    // Merged away or dropped by a callback, and kept by nobody: reuse it.
    if (ev.use_count() == 1) {
        ev->obj1.reset();
        ev->obj2.reset();
        spare_.push_back(std::move(ev));
    }
}

TColEvent* TColEvent::QueueContact(TMass& mass, int id, TObject& other, float x, float y, float force) {
    const TObject* a = &mass;
    const TObject* b = &other;
    TPairIndex::Order(a, b);
    TPairIndex::Slot& entry = pairIndex.Claim(a, b);
    if (entry.event >= 0) {
        TColEvent* queued = eventQueue.posted_[static_cast<size_t>(entry.event)].get();
        Merge(*queued, x, y, force, postMode);
        return queued;
    }
    std::shared_ptr<TColEvent> ev = ContactEvent(mass, id, other, x, y, force);
    TColEvent* made = ev.get();
    Append(std::move(ev), entry);
    return made;
}

void TColEvent::QueueFirstContact(TMass& mass, int id, TObject& other, float x, float y, float force) {
    QueueNew(FirstContactEvent(mass, id, other, x, y, force), &mass, &other);
    memosComplete_ = false;  // the memos do not list it
}

size_t TColEvent::QueueFirstContacts(size_t count, int threads, GiveContact contact, const void* context,
                                     const int32_t* retiredAt) {
    std::vector<std::shared_ptr<TColEvent>>& posted = eventQueue.posted_;
    std::vector<TPairIndex::Pending>& pending = pairIndex.pending_;
    const size_t base = posted.size();
    const size_t pendingBase = pending.size();
    if (count == 0) return base;
    kinetra::ResizeWithRoom(posted, base + count);
    kinetra::ResizeWithRoom(pending, pendingBase + count);
    // A retired event is taken back where the caller expects it, if it is
    // that contact's; what none takes back is filled from the spare pool
    // afterwards, here. The places expected are distinct, so no two threads
    // look at the same retired event.
    const size_t from = std::min(retiredNext_, retired_.size());
    kinetra::ParallelFor(threads, count, QUEUED_PIECE, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const FirstContact c = contact(context, k);
            std::shared_ptr<TColEvent> ev;
            const int32_t at = retiredAt[k];
            if (at >= static_cast<int32_t>(from) && static_cast<size_t>(at) < retired_.size()) {
                std::shared_ptr<TColEvent>& old = retired_[static_cast<size_t>(at)];
                if (IsFreeEventOf(old, *c.mass, c.id, *c.other)) {
                    ev = std::move(old);
                    ev->x = c.x;
                    ev->y = c.y;
                    ev->force = c.force;
                }
            }
            const TObject* a = c.mass;
            const TObject* b = c.other;
            TPairIndex::Order(a, b);
            pending[pendingBase + k] = {a, b, static_cast<int32_t>(base + k)};
            posted[base + k] = std::move(ev);
        }
    });
    // Spare events for the rest, taken here, then filled in pieces too: a
    // spare event refers to nothing, one taken back to its mass.
    bool missed = false;
    for (size_t k = 0; k < count; ++k) {
        if (posted[base + k]) continue;
        posted[base + k] = NewEvent();
        missed = true;
    }
    if (missed) {
        kinetra::ParallelFor(threads, count, QUEUED_PIECE, [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                TColEvent& ev = *posted[base + k];
                if (ev.obj1) continue;
                const FirstContact c = contact(context, k);
                Fill(ev, *c.mass, c.id, *c.other, c.x, c.y, c.force);
            }
        });
    }
    retiredNext_ = retired_.size();  // what is left there may be taken already
    memosComplete_ = false;           // the memos do not list them
    return base;
}

std::shared_ptr<TColEvent> TColEvent::FirstContactEvent(TMass& mass, int id, TObject& other, float x, float y,
                                                        float force) {
    std::shared_ptr<TColEvent> ev = TakeBack(mass, id, other);
    if (!ev) return ContactEvent(mass, id, other, x, y, force);
    ev->x = x;
    ev->y = y;
    ev->force = force;
    return ev;
}

void TColEvent::BeforeOutsideCode() {
    kinetra::StepLog::Publish();  // the outside code may read the queue
    ReleaseRetired();
    kinetra::OutsideCode::Runs();
}

TColEvent* TColEvent::QueueNew(std::shared_ptr<TColEvent> event, const TObject* a, const TObject* b) {
    TPairIndex::Order(a, b);
    pairIndex.pending_.push_back({a, b, static_cast<int32_t>(eventQueue.posted_.size())});
    TColEvent* queued = event.get();
    eventQueue.posted_.push_back(std::move(event));
    return queued;
}
