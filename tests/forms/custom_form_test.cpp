// The root form classes: both constructors and the class names the form
// opening relies on.
#include "forms/custom_form.h"

#include <gtest/gtest.h>

#include <QPointer>

TEST(CustomForm, BothConstructorsBuildTheSameOwnedForm) {
  auto *owner = new QWidget;
  QPointer<TnmqForm> plain = new TnmqForm(owner);
  QPointer<TnmqForm> container = new TnmqForm(CreateContainer, owner);
  for (TnmqForm *form : {plain.data(), container.data()}) {
    EXPECT_EQ(form->parent(), owner);
    EXPECT_TRUE(form->isWindow());
    EXPECT_STREQ(form->metaObject()->className(), "TnmqForm");
    EXPECT_STREQ(form->metaObject()->superClass()->className(), "TnmqCustomForm");
  }
  delete owner;  // the owner frees its forms
  EXPECT_TRUE(plain.isNull());
  EXPECT_TRUE(container.isNull());
}
