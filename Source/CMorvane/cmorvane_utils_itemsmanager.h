// Slot-numbered containers for every collection that game code and scripts
// address by integer ID. An item's ID is its slot number; freed slots are
// reused first-fit from slot 0; managers never shrink. The COM variant holds
// reference-counted device objects and frees by Release().
//
// Beside the slots, two indexes keep lookups independent of the number of
// slots: the slots of each ID in ascending order (so FindItem is one hash
// lookup, still answering the lowest slot), and the free slots in a heap (so
// AddItem finds the first free one without a scan). Catalogues of many
// thousand resources are then built in linear time.
#pragma once

#include <algorithm>
#include <functional>
#include <queue>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
    if (strID == nullptr) return -1;
    const auto it = slotsByID.find(std::string_view(strID));
    return it == slotsByID.end() ? -1 : it->second.first;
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
    // A new slot is the highest one: it goes at the end of its ID's list
    // (one lookup: emplace finds the list when the ID has one already).
    slotsByID.emplace(IDs.back(), SSlotList()).first->second.Append(tmp_iSlot);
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
    slotsByID.reserve(tmp_uSlots);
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

  // The slots holding one ID, in ascending order. Most IDs are held by one
  // slot, which lives in the entry itself; only further slots take memory.
  struct SSlotList {
    int first = -1;
    std::vector<int> more;  // slots after the first, ascending

    void Append(int fp_iSlot) {  // fp_iSlot is higher than every slot listed
      if (first < 0) {
        first = fp_iSlot;
      } else {
        more.push_back(fp_iSlot);
      }
    }
    void Insert(int fp_iSlot) {
      if (first < 0) {
        first = fp_iSlot;
      } else if (fp_iSlot < first) {
        more.insert(more.begin(), first);
        first = fp_iSlot;
      } else {
        more.insert(std::lower_bound(more.begin(), more.end(), fp_iSlot), fp_iSlot);
      }
    }
    // True when the list is left empty.
    bool Remove(int fp_iSlot) {
      if (fp_iSlot == first) {
        if (more.empty()) return true;
        first = more.front();
        more.erase(more.begin());
        return false;
      }
      const auto tmp_At = std::lower_bound(more.begin(), more.end(), fp_iSlot);
      if (tmp_At != more.end() && *tmp_At == fp_iSlot) more.erase(tmp_At);
      return false;
    }
  };

  // Not declared noexcept on purpose: the standard library then keeps each
  // key's hash in its node, so walking a bucket compares stored hashes
  // instead of hashing every neighbouring string again.
  struct SIDHash {
    using is_transparent = void;
    size_t operator()(std::string_view fp_sv) const { return std::hash<std::string_view>{}(fp_sv); }
  };

  // The lowest free slot, or -1. The heap may hold slots filled since they
  // were freed (and a slot freed twice): those are dropped on the way.
  int LowestFreeSlot() {
    while (!freeSlots.empty() && items[static_cast<size_t>(freeSlots.top())] != nullptr) freeSlots.pop();
    return freeSlots.empty() ? -1 : freeSlots.top();
  }

  // Gives slot fp_iSlot the ID fp_pszID, moving it between the ID lists.
  void SetID(int fp_iSlot, const char* fp_pszID) {
    std::string& tmp_rID = IDs[static_cast<size_t>(fp_iSlot)];
    if (tmp_rID == fp_pszID) return;
    const auto tmp_Old = slotsByID.find(std::string_view(tmp_rID));
    if (tmp_Old != slotsByID.end() && tmp_Old->second.Remove(fp_iSlot)) slotsByID.erase(tmp_Old);
    tmp_rID = fp_pszID;
    auto tmp_New = slotsByID.find(std::string_view(tmp_rID));
    if (tmp_New == slotsByID.end()) tmp_New = slotsByID.emplace(tmp_rID, SSlotList()).first;
    tmp_New->second.Insert(fp_iSlot);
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
  std::unordered_map<std::string, SSlotList, SIDHash, std::equal_to<>> slotsByID;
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
