// Anchored children following their parent's size, shown or hidden.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/ui/control_anchors.h"

namespace {

// One row of the anchor table: the anchors set on the child and where the child must end up; the
// parent always grows from 200 x 100 to 300 x 150, so by 100 x 50.
struct AnchorCase {
  TAnchors anchors;
  QRect after;  // the child's geometry once the parent grew by 100 x 50
};

class ControlAnchors : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(ControlAnchors, FollowTheParentsGrowthByTheAnchoredEdges) {
  // The hidden round is resized before it is ever shown, so anchors must hold for sizes a widget
  // takes while still hidden, not only for visible resizes.
  for (bool shown : {false, true}) {
    QWidget parent;
    parent.resize(200, 100);
    if (shown) parent.show();
    // The parent owns the child through Qt's object tree and deletes it, so the raw pointer is
    // never freed here.
    auto *child = new QWidget(&parent);
    child->setGeometry(10, 20, 150, 21);
    // Worked: akTop | akRight moves x by the growth, 10 + 100 = 110; akLeft | akRight stretches
    // the width, 150 + 100 = 250; akBottom alone moves y, 20 + 50 = 70; all four stretch the
    // height, 21 + 50 = 71.
    setAnchors(child, GetParam().anchors);
    parent.resize(250, 120);
    parent.resize(300, 150);  // twice, so a hidden parent's pending size counts once
    if (!shown) parent.show();
    EXPECT_EQ(child->geometry(), GetParam().after) << "shown first: " << shown;
    EXPECT_EQ(anchorsOf(child), GetParam().anchors);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlAnchors,
    ::testing::Values(AnchorCase{akLeft | akTop, QRect(10, 20, 150, 21)},
                      AnchorCase{akLeft | akTop | akRight, QRect(10, 20, 250, 21)},
                      AnchorCase{akTop | akRight, QRect(110, 20, 150, 21)},
                      AnchorCase{akLeft | akBottom, QRect(10, 70, 150, 21)},
                      AnchorCase{akLeft | akTop | akRight | akBottom, QRect(10, 20, 250, 71)}));

// Without any setAnchors call a child reports akLeft | akTop and keeps its geometry however much
// the parent grows.
TEST(ControlAnchorsDefault, AControlWithoutAnchorsIsLeftTopAndStaysPut) {
  QWidget parent;
  parent.resize(200, 100);
  auto *child = new QWidget(&parent);
  child->setGeometry(10, 20, 30, 40);
  EXPECT_EQ(anchorsOf(child), akLeft | akTop);
  parent.resize(400, 300);
  EXPECT_EQ(child->geometry(), QRect(10, 20, 30, 40));
}

}  // namespace
