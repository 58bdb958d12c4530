// Ordered list with a cached cursor: a scan by increasing index costs one step per item,
// and Seek moves from the nearest of head, cursor and tail.
#pragma once

#include <stdexcept>
#include <string>

namespace axi {

template <typename T>
class IndexedList {
 public:
  IndexedList() = default;
  ~IndexedList() { Clear(); }
  IndexedList(const IndexedList&) = delete;
  IndexedList& operator=(const IndexedList&) = delete;

  void Append(const T& item) {
    Node* node = new Node{item, m_Tail, nullptr};
    if (m_Tail != nullptr) {
      m_Tail->next = node;
    } else {
      m_Head = node;
      m_Cursor = node;
      m_CursorIndex = 0;
    }
    m_Tail = node;
    ++m_Count;
  }

  int Count() const { return m_Count; }

  // An index outside the list is a programming error (callers bound it under the same
  // lock); it is reported as an exception, which the guards turn into AXI_E_UNKNOWN.
  T& At(int index) {
    if (!Seek(index)) {
      throw std::out_of_range("Illegal index: " + std::to_string(index) +
                              ", Max index: " + std::to_string(m_Count - 1));
    }
    return m_Cursor->item;
  }

  // -1 means the last item.
  bool RemoveAt(int index) {
    if ((index < 0 || index >= m_Count) && index != -1) return false;
    if (m_Count == 0) return false;
    if (m_Count == 1) {
      Clear();
      return true;
    }
    if (index == -1) index = m_Count - 1;
    if (!Seek(index)) return false;
    Node* node = m_Cursor;
    if (node->prev != nullptr) node->prev->next = node->next;
    if (node->next != nullptr) node->next->prev = node->prev;
    if (index == 0) m_Head = node->next;
    if (index == m_Count - 1) {
      m_Tail = node->prev;
      m_Cursor = node->prev;
      m_CursorIndex = index - 1;
    } else {
      m_Cursor = node->next;  // the following item takes this index
    }
    delete node;
    --m_Count;
    return true;
  }

  void Clear() {
    Node* node = m_Head;
    while (node != nullptr) {
      Node* next = node->next;
      delete node;
      node = next;
    }
    m_Head = m_Tail = m_Cursor = nullptr;
    m_CursorIndex = -1;
    m_Count = 0;
  }

  bool Seek(int index) {
    if (index == -1) {
      if (m_Count == 0) return false;
      index = m_Count - 1;
    } else if (index < 0 || index >= m_Count) {
      return false;
    }
    if (m_Cursor == nullptr || m_CursorIndex < 0 || m_CursorIndex >= m_Count) {
      m_Cursor = m_Head;
      m_CursorIndex = 0;
    }
    if (m_CursorIndex == index) return true;
    const int distance = m_CursorIndex > index ? m_CursorIndex - index : index - m_CursorIndex;
    if (index < distance) {
      m_Cursor = m_Head;
      m_CursorIndex = 0;
    } else if (m_Count - 1 - index < distance) {
      m_Cursor = m_Tail;
      m_CursorIndex = m_Count - 1;
    }
    while (m_CursorIndex < index) {
      m_Cursor = m_Cursor->next;
      ++m_CursorIndex;
      ++m_Steps;
    }
    while (m_CursorIndex > index) {
      m_Cursor = m_Cursor->prev;
      --m_CursorIndex;
      ++m_Steps;
    }
    return true;
  }

  // Cursor index (-1 when the list is empty) and the number of item-to-item steps all
  // seeks have taken: what the cursor saves is visible to tests.
  int CursorIndex() const { return m_CursorIndex; }
  long long Steps() const { return m_Steps; }

 private:
  struct Node {
    T item;
    Node* prev;
    Node* next;
  };

  Node* m_Head = nullptr;
  Node* m_Tail = nullptr;
  Node* m_Cursor = nullptr;
  int m_CursorIndex = -1;
  int m_Count = 0;
  long long m_Steps = 0;
};

}  // namespace axi
