/*
 * Exercises the registry that hands out integer handles for tasks and finds the tasks again by
 * handle. Each test builds its own registry, so the handle counter starts afresh and exact values
 * can be expected. The tasks are locals of the test, so registering one must not pass its
 * ownership to the registry. A task is held through a TaskRef while in use, and closing it is
 * separate from unregistering it.
 */
#include "task/task_registry.h"

#include <gtest/gtest.h>

#include <memory>

#include "axi/axi.h"
#include "task/task.h"

namespace axi {
namespace {

TEST(TaskRegistryTest, HandlesStartAt2To28AndCountUp) {
  TaskRegistry registry;
  EXPECT_EQ(registry.NewHandle(), 268435456);
  EXPECT_EQ(registry.NewHandle(), 268435457);
  EXPECT_EQ(registry.NewHandle(), 268435458);
}

TEST(TaskRegistryTest, TheCounterWrapsAfter2To29Handles) {
  TaskRegistry registry;
  // A handle is 268435456 plus the masked counter. Starting one below the mask gives 805306366,
  // then the top value 805306367, after which the counter returns to 0.
  registry.SetCounterForTest(TaskRegistry::kCounterMask - 1);
  EXPECT_EQ(registry.NewHandle(), 805306366);
  EXPECT_EQ(registry.NewHandle(), 805306367);  // the highest handle
  EXPECT_EQ(registry.NewHandle(), 268435456);
  EXPECT_EQ(registry.NewHandle(), 268435457);
}

TEST(TaskRegistryTest, RegisterFindAndUnregister) {
  TaskRegistry registry;
  AxTask first;
  AxTask second;
  int firstHandle = 0;
  int secondHandle = 0;
  ASSERT_EQ(registry.Register(&first, &firstHandle), AXI_OK);
  ASSERT_EQ(registry.Register(&second, &secondHandle), AXI_OK);
  EXPECT_EQ(firstHandle, 268435456);
  EXPECT_EQ(secondHandle, 268435457);
  EXPECT_EQ(registry.Count(), 2);

  AxTask* found = nullptr;
  EXPECT_EQ(registry.Find(secondHandle, &found), AXI_OK);
  EXPECT_EQ(found, &second);
  EXPECT_EQ(registry.Unregister(firstHandle), AXI_OK);
  EXPECT_EQ(registry.Find(firstHandle, &found), AXI_E_OBJECT_NOT_FOUND);
  // The pointer still held the second task from the lookup before, so a failed Find has to clear
  // it.
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(registry.Unregister(firstHandle), AXI_E_OBJECT_NOT_FOUND);
  EXPECT_EQ(registry.Find(secondHandle, &found), AXI_OK);
  EXPECT_EQ(found, &second);
  EXPECT_EQ(registry.Find(12345, &found), AXI_E_OBJECT_NOT_FOUND);
}

TEST(TaskRegistryTest, AcquireHoldsTheTaskAndFailsOnceItIsClosing) {
  TaskRegistry registry;
  AxTask task;
  int handle = 0;
  ASSERT_EQ(registry.Register(&task, &handle), AXI_OK);
  EXPECT_FALSE(registry.Acquire(handle + 1));
  {
    TaskRef held = registry.Acquire(handle);
    ASSERT_TRUE(held);
    EXPECT_EQ(held.get(), &task);
    // The move must empty the source, so that the use is given back once at the end of the block
    // and BeginClose below does not wait for it.
    TaskRef moved = std::move(held);
    EXPECT_FALSE(held);
    EXPECT_TRUE(moved);
  }
  TaskRef closer = registry.Acquire(handle);
  ASSERT_TRUE(closer);
  EXPECT_TRUE(task.BeginClose());  // only the closer's own use is left: no wait
  EXPECT_FALSE(registry.Acquire(handle)) << "a closing task is not handed out";
  AxTask* found = nullptr;
  EXPECT_EQ(registry.Find(handle, &found), AXI_OK) << "but it is still registered";
  closer.Reset();
  EXPECT_EQ(registry.Unregister(handle), AXI_OK);
}

}  // namespace
}  // namespace axi
