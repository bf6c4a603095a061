// The Update pass: the components that have an Update and receive it, in creation order, and
// every way the list changes while a pass runs (components made, switched out or back in,
// objects going).
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Invariant.h"

namespace td {

void Engine::JoinUpdateOrder(Component* c) {
  auto& life = c->life();
  TD_INVARIANT(life.updateOrder == 0 && !life.inUpdatePass, "a component joins the update order once");
  updateOrder_.push_back(c);
  life.updateOrder = nextUpdateOrder_++;
  // Appended: the newest comes last, and a running pass ends before it.
  if (c->Type().hasUpdate && !life.updatesOff) {
    updaters_.push_back({c, c->SlotIndex(), c->SlotGeneration(), life.updateOrder});
    life.inUpdatePass = true;
  }
}

void Engine::DropDeadFromUpdateOrder() {
  if (!pass_) SweepUpdaters();  // a running pass keeps its entries where they are
  if (!destroyedSinceSweep_) return;
  destroyedSinceSweep_ = false;
  std::erase_if(updateOrder_, [](const Ref<Component>& r) { return !r; });
}

void Engine::SweepUpdaters() {
  if (!updatersMayBeDead_ && !updatersSwitchedOff_) return;
  std::erase_if(updaters_, [](const Updater& u) {
    if (!SlotTable::Lookup(u.slot, u.generation)) return true;  // a slot's generation is never reused
    if (!u.c->life().updatesOff) return false;
    u.c->life().inUpdatePass = false;
    return true;
  });
  updatersMayBeDead_ = updatersSwitchedOff_ = false;
}

void Engine::UpdatesSwitched(Component* c) {
  auto& life = c->life();
  if (life.updateOrder == 0 || !c->Type().hasUpdate) return;  // joins later, with its wish
  if (life.updatesOff) {
    if (!life.inUpdatePass) return;
    if (pass_)
      EraseUpdater(c);  // the running pass must not reach it
    else
      updatersSwitchedOff_ = true;  // swept before the next pass
  } else if (!life.inUpdatePass) {
    InsertUpdater(c);
  }
}

void Engine::InsertUpdater(Component* c) {
  const uint64_t order = c->life().updateOrder;
  const auto at =
      std::lower_bound(updaters_.begin(), updaters_.end(), order, [](const Updater& u, uint64_t o) { return u.order < o; });
  TD_INVARIANT(at == updaters_.end() || at->order != order, "a component has one entry in the Update pass");
  updaters_.insert(at, {c, c->SlotIndex(), c->SlotGeneration(), order});
  c->life().inUpdatePass = true;
  for (UpdatePass* p = pass_; p; p = p->outer) {
    if (order <= p->orderAt) ++p->next;  // its turn in this pass has gone by
    if (order < p->orderLimit) ++p->end;
    TD_INVARIANT(p->next <= p->end && p->end <= updaters_.size(), "a running Update pass stays within the list");
  }
}

void Engine::EraseUpdater(Component* c) {
  const uint64_t order = c->life().updateOrder;
  const auto at =
      std::lower_bound(updaters_.begin(), updaters_.end(), order, [](const Updater& u, uint64_t o) { return u.order < o; });
  const bool found = at != updaters_.end() && at->order == order;
  TD_INVARIANT(found, "a component marked as in the Update pass has its entry there");
  if (!found) return;
  const size_t pos = static_cast<size_t>(at - updaters_.begin());
  updaters_.erase(at);
  c->life().inUpdatePass = false;
  for (UpdatePass* p = pass_; p; p = p->outer) {
    if (pos < p->next) --p->next;
    if (order < p->orderLimit) --p->end;
    TD_INVARIANT(p->next <= p->end && p->end <= updaters_.size(), "a running Update pass stays within the list");
  }
}

void Engine::RunUpdates() {
  if (!pass_) SweepUpdaters();
  if constexpr (kCheckInvariants) {
    // Inserting and erasing find their places by order: out of order, an Update would run twice or never.
    const auto unordered = std::adjacent_find(updaters_.begin(), updaters_.end(),
                                              [](const Updater& x, const Updater& y) { return x.order >= y.order; });
    TD_INVARIANT(unordered == updaters_.end(), "the Update pass is in creation order");
  }
  UpdatePass pass;
  pass.end = updaters_.size();
  pass.orderLimit = nextUpdateOrder_;
  pass.outer = pass_;
  pass_ = &pass;
  // Indexes, not iterators: an Update may add components or switch updates, moving entries.
  while (pass.next < pass.end) {
    const Updater& u = updaters_[pass.next++];
    Component* c = u.c;
    pass.orderAt = u.order;
    if (updatersMayBeDead_ && !SlotTable::Lookup(u.slot, u.generation)) continue;
    // IsActiveAndEnabled without its object and live checks: a component joins the pass only
    // when it wakes, on a live object, and leaves it with that object.
    if (!c->life().started || !c->IsEnabled() || !c->gameObject()->activeInHierarchy()) continue;
    Call(c, "Update", [c] { c->Update(); });
  }
  pass_ = pass.outer;
}

}  // namespace td
