/*
 * Tests components that turn outside events into handler calls: dropped files, clipboard changes,
 * broadcasts and the moment a form's event loop starts running. Most follow one pattern: set the
 * handler, cause the event, pump the queue where delivery is deferred, then compare a counter or a
 * list. The label test at the end checks that Lines and Caption follow each other in both
 * directions.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "base/controls/label_ex.h"
#include "base/controls/notifiers.h"
#include "platform/vcl/forms.h"
#include "graphics/image_packs.h"
#include "platform/vcl/application.h"

namespace {

namespace fs = std::filesystem;

TEST(DropFile, OneFileOnlyKeepsTheFirstAndCountsAll) {
  TDropFile drop;
  int drops = 0;
  drop.OnDrop = [&](TObject*) { ++drops; };
  drop.SetOneFileOnly(true);
  drop.DropFiles({"/a/one.kd6", "/a/two.kd6", "/a/three.kd6"});
  EXPECT_EQ(drops, 1);
  // FileCount reports what was dropped, Files what was kept, so the two may differ.
  EXPECT_EQ(drop.FileCount(), 3);
  ASSERT_EQ(drop.Files().Count(), 1);
  EXPECT_EQ(drop.Files()[0], "/a/one.kd6");
}

TEST(DropFile, ExpandFolderGivesTheFilesBelowIt) {
  const fs::path root = fs::temp_directory_path() / "dropfolder";
  fs::create_directories(root / "sub");
  std::ofstream(root / "a.jpg") << "x";
  std::ofstream(root / "sub" / "b.jpg") << "x";
  std::ofstream(root / ".hidden") << "x";
  TDropFile drop;
  drop.SetExpandFolder(true);
  drop.DropFiles({root.string()});
  // The two are a.jpg and sub/b.jpg. The hidden file is left out, and the folder is replaced by
  // its contents instead of being listed too.
  EXPECT_EQ(drop.Files().Count(), 2);
  for (int i = 0; i < drop.Files().Count(); ++i) EXPECT_NE(drop.Files()[i], root.string());
}

TEST(DropFile, WidgetDropReachesTheComponent) {
  vn::vcl::EnsureQtApplication();
  TDropFile drop;
  auto target = std::make_unique<QWidget>();
  drop.SetTarget(target.get());
  EXPECT_TRUE(target->acceptDrops());
  // Both events below keep just a pointer to this data, so it has to outlive them.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/label.kd6")});
  target->resize(50, 50);
  target->show();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target.get(), &event);
  ASSERT_EQ(drop.Files().Count(), 1);
  EXPECT_EQ(drop.Files()[0], "/tmp/label.kd6");
  target.reset();  // the target may go first
  EXPECT_EQ(drop.Target(), nullptr);
}

TEST(ClipboardNotify, FiresOnceWhenListeningThenOnEveryChangeAndSwallowsErrors) {
  vn::vcl::EnsureQtApplication();
  TClipboardNotify notify;
  int changes = 0;
  notify.OnChange = [&](TObject*) {
    // Count before throwing, so the counter proves that the handler ran although its exception is
    // swallowed.
    ++changes;
    throw Exception("handler failed");
  };
  notify.Loaded();
  EXPECT_TRUE(notify.Listening());
  EXPECT_EQ(changes, 1);
  QGuiApplication::clipboard()->setText("changed");
  QCoreApplication::processEvents();
  // A lower bound, since one setText may be reported more than once. Getting past the throwing
  // handler to this line is part of the test.
  EXPECT_GE(changes, 2);
}

TEST(BroadcastCatcher, CatchesOnlyItsKindWithTheBroadcasterAsSender) {
  TFreeImagePack pack;  // any broadcaster
  TBroadcastCatcher catcher;
  std::vector<TObject*> senders;
  catcher.OnCatch = [&](TObject* s) { senders.push_back(s); };
  catcher.ListenTo(pack.Broadcaster());
  pack.Changed();  // NK_ImagePackChanged, not yet the kind
  EXPECT_TRUE(senders.empty());
  // The kind is given as text, and from here on the same Changed call that was ignored above is
  // caught.
  catcher.SetGUIDText(GUIDToString(NK_ImagePackChanged));
  pack.Changed();
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], &pack);
  // Text that cannot be read as a GUID resets the kind instead of throwing.
  catcher.SetGUIDText("not a guid");
  EXPECT_EQ(catcher.Kind(), GUID{});
}

}  // namespace

namespace {

TEST(ReadyNotifier, FiresOnceWhenTheLoopServesItsFormAndNeverWithoutOne) {
  vn::vcl::EnsureQtApplication();
  TForm form;
  TReadyNotifier ready(&form);
  int fired = 0;
  // Counts a call only if the notifier passes itself as the sender.
  ready.OnReady = [&](TObject* s) { fired += s == &ready; };
  form.Show();
  // Show alone must not fire it; the call waits until events are processed.
  EXPECT_EQ(fired, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 1);
  TComponent owner;
  // The owner is not a form, so there is nothing to wait for. It shares the counter with the first
  // notifier, which therefore has to stay at 1.
  TReadyNotifier orphan(&owner);
  orphan.OnReady = [&](TObject*) { ++fired; };
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 1);
  form.Hide();
}

TEST(LabelEx, LinesBecomeTheCaptionAndBack) {
  vn::vcl::EnsureQtApplication();
  TLabelEx label;
  label.Lines().Add("a");
  label.Lines().Add("b");
  // Lines are joined with CR LF, and the break after the last line is dropped.
  EXPECT_EQ(label.Caption(), "a\r\nb");
  label.Lines().Clear();
  label.Lines().Add("c");
  EXPECT_EQ(label.Caption(), "c");
  label.Lines().Clear();
  label.Lines().Add("");
  EXPECT_EQ(label.Caption(), "\r\n");  // only 2 characters: the line break stays
  // Now the other way: setting the caption splits it into lines, and reading it back must give the
  // same text.
  label.SetCaption("少しお待ちください...\r\n次へ"_sj);
  ASSERT_EQ(label.Lines().Count(), 2);
  EXPECT_EQ(label.Lines()[1], "次へ"_sj);
  EXPECT_EQ(label.Caption(), "少しお待ちください...\r\n次へ"_sj);
}

}  // namespace
