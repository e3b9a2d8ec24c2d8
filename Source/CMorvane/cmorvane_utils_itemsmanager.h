// Slot-numbered containers for every collection that game code and scripts
// address by integer ID. An item's ID is its slot number; freed slots are
// reused first-fit from slot 0; managers never shrink. The COM variant holds
// reference-counted device objects and frees by Release().
//
// Beside the slots, two indexes keep lookups independent of the number of
// slots: the slots of each ID in ascending order (so FindItem is one probe
// into a flat hash table, still answering the lowest slot), and the free slots in a heap (so
// AddItem finds the first free one without a scan). Catalogues of many
// thousand resources are then built in linear time.
#pragma once

#include <algorithm>
#include <functional>
#include <queue>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

template <class T>
class TItemsManager {
 public:
  TItemsManager() : destroyItem(&DeleteItem) {}
  TItemsManager(const TItemsManager&) = delete;
  TItemsManager& operator=(const TItemsManager&) = delete;
  virtual ~TItemsManager() { FreeAllItemsNoThrow(); }

  virtual void FreeItem(int index) {
    if (index < 0 || index >= count) throw "Error in TItemsManager<T>::FreeItem";
    T* tmp_pItem = items[static_cast<size_t>(index)];
    if (tmp_pItem != nullptr) destroyItem(tmp_pItem);
    ClearSlot(index);
  }

  virtual void FreeAllItems() {
    for (int i = 0; i < count; ++i) FreeItem(i);
  }

  // Lowest slot whose ID equals strID exactly; a free slot's ID is "".
  int FindItem(const char* strID) const {
    if (strID == nullptr || index.empty()) return -1;
    const std::string_view tmp_sv(strID);
    return index[Probe(tmp_sv, HashID(tmp_sv))].first;
  }

  int AddItem(T* item, const char* strID, int tag) {
    const char* tmp_pszID = strID != nullptr ? strID : "";
    const int tmp_iFree = LowestFreeSlot();
    if (tmp_iFree >= 0) {
      items[static_cast<size_t>(tmp_iFree)] = item;
      SetID(tmp_iFree, tmp_pszID);
      tags[static_cast<size_t>(tmp_iFree)] = tag;
      if (item != nullptr) freeSlots.pop();  // a null item leaves the slot free
      return tmp_iFree;
    }
    items.push_back(item);
    IDs.emplace_back(tmp_pszID);
    tags.push_back(tag);
    const int tmp_iSlot = count++;
    // A new slot is the highest one: it goes at the end of its ID's list.
    IndexAdd(tmp_iSlot, true);
    if (item == nullptr) freeSlots.push(tmp_iSlot);
    return tmp_iSlot;
  }

  T* FirstItemWithTag(int tag) {
    tagFilter = tag;
    return SeekTag(0);
  }

  T* NextItemWithTag() {
    if (tagCursor < 0 || tagCursor >= count) {
      tagCursor = -1;
      return nullptr;
    }
    return SeekTag(tagCursor + 1);
  }

  int GetTagCursor() const { return tagCursor; }

  T* GetItem(int index) const {
    if (index < 0 || index >= count) return nullptr;
    return items[static_cast<size_t>(index)];
  }

  // Slots outside the arrays raise std::out_of_range("invalid vector<T> subscript").
  const std::string& GetID(int index) const { return IDs[CheckedIndex(index)]; }
  int GetTag(int index) const { return tags[CheckedIndex(index)]; }

  int GetCount() const { return count; }

  // Makes room for fp_iSlots slots in all, so a catalogue of known size is
  // built without regrowing the arrays and the ID index.
  void Reserve(int fp_iSlots) {
    if (fp_iSlots <= count) return;
    const size_t tmp_uSlots = static_cast<size_t>(fp_iSlots);
    items.reserve(tmp_uSlots);
    tags.reserve(tmp_uSlots);
    IDs.reserve(tmp_uSlots);
    ReserveIndex(tmp_uSlots);
  }

 protected:
  // The COM variant passes this: its items are given up by Release(), never
  // deleted, so no delete expression for T is ever instantiated for it (a
  // reference-counted interface may well have a protected destructor).
  struct ReleaseOnly {};
  explicit TItemsManager(ReleaseOnly) : destroyItem(nullptr) {}

  void ClearSlot(int index) {
    items[static_cast<size_t>(index)] = nullptr;
    SetID(index, "");
    tags[static_cast<size_t>(index)] = 0;
    freeSlots.push(index);
  }

  size_t CheckedIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= IDs.size()) {
      throw std::out_of_range("invalid vector<T> subscript");
    }
    return static_cast<size_t>(index);
  }

 private:
  static void DeleteItem(T* fp_pItem) { delete fp_pItem; }

  // The ID index: open addressing with linear probing over a power-of-two
  // table, one 16-byte entry per distinct ID held by at least one slot. An
  // entry keeps the ID's hash and its lowest slot (whose string in IDs is the
  // key, so no ID is stored twice); the ID's further slots, when it has any,
  // are in a sorted list of their own. Most IDs are held by one slot, so a
  // lookup is one probe into a flat array and, on a hash match, one string
  // comparison.
  struct SIndexEntry {
    size_t hash = 0;
    int first = -1;  // -1: the entry is empty
    int more = -1;   // index into moreSlots, or -1
  };

  static size_t HashID(std::string_view fp_sv) { return std::hash<std::string_view>{}(fp_sv); }

  // The entry of fp_sv, or the empty entry where it would go.
  size_t Probe(std::string_view fp_sv, size_t fp_uHash) const {
    const size_t tmp_uMask = index.size() - 1;
    for (size_t i = fp_uHash & tmp_uMask;; i = (i + 1) & tmp_uMask) {
      const SIndexEntry& e = index[i];
      if (e.first < 0) return i;
      if (e.hash == fp_uHash && IDs[static_cast<size_t>(e.first)] == fp_sv) return i;
    }
  }

  // Room for fp_uIDs distinct IDs at a load of at most three quarters.
  void ReserveIndex(size_t fp_uIDs) {
    size_t tmp_uSize = index.empty() ? 16 : index.size();
    while (tmp_uSize / 4 * 3 < fp_uIDs) tmp_uSize *= 2;
    if (tmp_uSize == index.size()) return;
    std::vector<SIndexEntry> tmp_vOld(tmp_uSize);
    tmp_vOld.swap(index);
    for (const SIndexEntry& e : tmp_vOld) {
      if (e.first < 0) continue;
      size_t i = e.hash & (tmp_uSize - 1);
      while (index[i].first >= 0) i = (i + 1) & (tmp_uSize - 1);
      index[i] = e;
    }
  }

  // Adds slot fp_iSlot, whose string in IDs is already its ID, to its ID's
  // entry. fp_bHighest: no slot listed for the ID is higher.
  void IndexAdd(int fp_iSlot, bool fp_bHighest) {
    ReserveIndex(indexUsed + 1);
    const std::string& tmp_rID = IDs[static_cast<size_t>(fp_iSlot)];
    const size_t tmp_uHash = HashID(tmp_rID);
    SIndexEntry& e = index[Probe(tmp_rID, tmp_uHash)];
    if (e.first < 0) {
      e.hash = tmp_uHash;
      e.first = fp_iSlot;
      e.more = -1;
      ++indexUsed;
      return;
    }
    if (e.more < 0) {
      if (freeMore.empty()) {
        e.more = static_cast<int>(moreSlots.size());
        moreSlots.emplace_back();
      } else {
        e.more = freeMore.back();
        freeMore.pop_back();
      }
    }
    std::vector<int>& tmp_rMore = moreSlots[static_cast<size_t>(e.more)];
    if (fp_bHighest) {
      tmp_rMore.push_back(fp_iSlot);
    } else if (fp_iSlot < e.first) {
      tmp_rMore.insert(tmp_rMore.begin(), e.first);
      e.first = fp_iSlot;
    } else {
      tmp_rMore.insert(std::lower_bound(tmp_rMore.begin(), tmp_rMore.end(), fp_iSlot), fp_iSlot);
    }
  }

  // Takes slot fp_iSlot, whose string in IDs is still its ID, out of its ID's
  // entry; the entry goes when it was the ID's last slot.
  void IndexRemove(int fp_iSlot) {
    if (index.empty()) return;
    const std::string& tmp_rID = IDs[static_cast<size_t>(fp_iSlot)];
    const size_t tmp_uAt = Probe(tmp_rID, HashID(tmp_rID));
    SIndexEntry& e = index[tmp_uAt];
    if (e.first < 0) return;
    std::vector<int>* tmp_pMore = e.more >= 0 ? &moreSlots[static_cast<size_t>(e.more)] : nullptr;
    if (fp_iSlot != e.first) {
      if (tmp_pMore == nullptr) return;
      const auto tmp_At = std::lower_bound(tmp_pMore->begin(), tmp_pMore->end(), fp_iSlot);
      if (tmp_At != tmp_pMore->end() && *tmp_At == fp_iSlot) tmp_pMore->erase(tmp_At);
    } else if (tmp_pMore != nullptr && !tmp_pMore->empty()) {
      e.first = tmp_pMore->front();
      tmp_pMore->erase(tmp_pMore->begin());
    } else {
      EraseEntry(tmp_uAt);
      return;
    }
    if (tmp_pMore != nullptr && tmp_pMore->empty()) {
      freeMore.push_back(e.more);
      e.more = -1;
    }
  }

  // Empties entry fp_uAt, moving later entries of its probe run back so that
  // every entry stays reachable from its home position.
  void EraseEntry(size_t fp_uAt) {
    const size_t tmp_uMask = index.size() - 1;
    if (index[fp_uAt].more >= 0) freeMore.push_back(index[fp_uAt].more);
    size_t tmp_uHole = fp_uAt;
    for (size_t i = (fp_uAt + 1) & tmp_uMask; index[i].first >= 0; i = (i + 1) & tmp_uMask) {
      const size_t tmp_uHome = index[i].hash & tmp_uMask;
      // The entry may fill the hole when its home is not in (hole, i].
      if (((i - tmp_uHome) & tmp_uMask) >= ((i - tmp_uHole) & tmp_uMask)) {
        index[tmp_uHole] = index[i];
        tmp_uHole = i;
      }
    }
    index[tmp_uHole] = SIndexEntry{};
    --indexUsed;
  }

  // The lowest free slot, or -1. The heap may hold slots filled since they
  // were freed (and a slot freed twice): those are dropped on the way.
  int LowestFreeSlot() {
    while (!freeSlots.empty() && items[static_cast<size_t>(freeSlots.top())] != nullptr) freeSlots.pop();
    return freeSlots.empty() ? -1 : freeSlots.top();
  }

  // Gives slot fp_iSlot the ID fp_pszID, moving it between the ID entries.
  void SetID(int fp_iSlot, const char* fp_pszID) {
    std::string& tmp_rID = IDs[static_cast<size_t>(fp_iSlot)];
    if (tmp_rID == fp_pszID) return;
    IndexRemove(fp_iSlot);
    tmp_rID = fp_pszID;
    IndexAdd(fp_iSlot, false);
  }

  T* SeekTag(int from) {
    for (int i = from; i < count; ++i) {
      T* tmp_pItem = items[static_cast<size_t>(i)];
      if (tmp_pItem != nullptr && (tagFilter == 0 || tags[static_cast<size_t>(i)] == tagFilter)) {
        tagCursor = i;
        return tmp_pItem;
      }
    }
    tagCursor = -1;
    return nullptr;
  }

  // The owners call FreeAllItems before deleting a manager; this only makes
  // sure a manager destroyed early (by an exception) leaks nothing it owns.
  // Reference-counted items are left alone: their device may be gone.
  void FreeAllItemsNoThrow() noexcept {
    if (destroyItem == nullptr) return;
    for (int i = 0; i < count; ++i) {
      T* tmp_pItem = items[static_cast<size_t>(i)];
      items[static_cast<size_t>(i)] = nullptr;
      if (tmp_pItem != nullptr) destroyItem(tmp_pItem);
    }
  }

  void (*destroyItem)(T*);

 public:
  int count = 0;
  std::vector<T*> items;
  std::vector<int> tags;
  std::vector<std::string> IDs;
  int tagFilter = 0;
  int tagCursor = 0;

 private:
  std::vector<SIndexEntry> index;  // empty, or a power of two in size
  size_t indexUsed = 0;
  std::vector<std::vector<int>> moreSlots;  // slots after an ID's lowest, ascending
  std::vector<int> freeMore;               // lists of moreSlots no entry uses
  std::priority_queue<int, std::vector<int>, std::greater<int>> freeSlots;
};

template <class T>
class TItemsManagerCOM : public TItemsManager<T> {
 public:
  TItemsManagerCOM() : TItemsManager<T>(typename TItemsManager<T>::ReleaseOnly{}) {}

  void FreeItem(int index) override {
    if (index < 0 || index >= this->count) throw "Error in TItemsManagerCOM<T>::FreeItem";
    T* tmp_pItem = this->items[static_cast<size_t>(index)];
    if (tmp_pItem != nullptr) {
      if (tmp_pItem->Release() >= 1) throw "Unreleased object references left!";
    }
    this->ClearSlot(index);
  }
};
