// Changing the tree from inside its own walk: nodes that free themselves, their siblings or their
// parent, detach nodes or add children while the frame or fixed walk runs. The sanitizer build
// turns any use of a freed node into a failure.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/gfx/node.h"

using namespace engine;

namespace {

struct Tree;

// Logs its steps and its destruction into the tree's log, and lets the case act in its hooks.
struct Probe : Node {
    Probe(std::string name, Tree& tree);
    ~Probe() override;
    Tree& tree;
};

// The tree as text: name, then its children in brackets.
std::string shape(const Node& n) {
    std::string out = n.name;
    if (n.child_count() == 0) return out;
    out += "(";
    for (const auto& c : n.children()) out += shape(*c);
    return out + ")";
}

struct Tree {
    std::string log;
    std::function<void(Node&)> act;
    std::unique_ptr<Probe> root = std::make_unique<Probe>("R", *this);
    Node* P = root->add<Probe>("P", *this);
    Node* a = P->add<Probe>("a", *this);
    Node* b = P->add<Probe>("b", *this);
    Node* c = P->add<Probe>("c", *this);
    Node* d = P->add<Probe>("d", *this);
    Node* Q = root->add<Probe>("Q", *this);
    std::unique_ptr<Node> kept;  // a node taken out with remove_child and kept alive
};

Probe::Probe(std::string name, Tree& tree) : Node(std::move(name)), tree(tree) {
    on_frame = on_fixed = [&tree](Node& self, double) {
        tree.log += self.name;
        if (tree.act) tree.act(self);
    };
}

Probe::~Probe() { tree.log += "~" + name; }

struct Case {
    const char* what;
    // Runs inside the hook of the node it is given to, on every step.
    std::function<void(Tree&, Node& self, int step)> act;
    char actor;
    std::string first, second, after;  // the log of step 1, of step 2, the tree's shape at the end
};

}  // namespace

TEST(NodeWalk, ChangesDuringTheWalkAreSafeAndSkipNoSibling) {
    const Case cases[] = {
        {"a node frees itself: freed after the walk, its next sibling still runs",
         [](Tree&, Node& self, int step) {
             if (step == 1) { EXPECT_TRUE(self.queue_free()); }
         }, 'b',
         "RPabcdQ~b", "RPacdQ", "R(P(acd)Q)"},
        {"a node detaches itself and is kept: its next sibling still runs",
         [](Tree& t, Node& self, int step) { if (step == 1) t.kept = self.parent()->remove_child(&self); }, 'b',
         "RPabcdQ", "RPacdQ", "R(P(acd)Q)"},
        {"an earlier sibling is freed: the later ones keep their turn",
         [](Tree& t, Node&, int step) { if (step == 1) t.a->queue_free(); }, 'c',
         "RPabcdQ~a", "RPbcdQ", "R(P(bcd)Q)"},
        {"a later sibling is freed: it does not run",
         [](Tree& t, Node&, int step) { if (step == 1) t.c->queue_free(); }, 'b',
         "RPabdQ~c", "RPabdQ", "R(P(abd)Q)"},
        {"a later sibling is detached: it does not run, the one after it does",
         [](Tree& t, Node&, int step) { if (step == 1) t.kept = t.P->remove_child(t.c); }, 'b',
         "RPabdQ", "RPabdQ", "R(P(abd)Q)"},
        {"children added during the walk run in the same walk",
         [](Tree& t, Node& self, int step) {
             if (step != 1) return;
             self.add<Probe>("x", t);
             t.P->add<Probe>("e", t);
         },
         'b', "RPabxcdeQ", "RPabxcdeQ", "R(P(ab(x)cde)Q)"},
        {"a child frees its parent: the rest of the parent's subtree stops, the parent's sibling runs",
         [](Tree& t, Node&, int step) { if (step == 1) t.P->queue_free(); }, 'b',
         "RPabQ~P~a~b~c~d", "RQ", "R(Q)"},
        {"a node frees itself and then its parent",
         [](Tree& t, Node& self, int step) {
             if (step != 1) return;
             self.queue_free();
             EXPECT_TRUE(self.is_queued_for_deletion());
             t.P->queue_free();
         },
         'a', "RPaQ~a~P~b~c~d", "RQ", "R(Q)"},
        {"the root cannot be freed by the tree",
         [](Tree& t, Node&, int step) {
             if (step == 1) { EXPECT_FALSE(t.root->queue_free()); }
         }, 'c',
         "RPabcdQ", "RPabcdQ", "R(P(abcd)Q)"},
        {"a node frees the next subtree of its grandparent",
         [](Tree& t, Node&, int step) { if (step == 1) t.Q->queue_free(); }, 'd',
         "RPabcd~Q", "RPabcd", "R(P(abcd))"},
    };
    for (const Case& k : cases) {
        for (bool fixed : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (fixed ? " (fixed walk)" : " (frame walk)"));
            Tree t;
            int step = 0;
            t.act = [&](Node& self) {
                if (self.name[0] == k.actor) k.act(t, self, step);
            };
            auto walk = [&] {
                ++step;
                t.log.clear();
                if (fixed) t.root->propagate_fixed(1.0 / 30);
                else t.root->propagate_frame(0.016);
                return t.log;
            };
            EXPECT_EQ(walk(), k.first);
            EXPECT_EQ(walk(), k.second);
            EXPECT_EQ(shape(*t.root), k.after);
            if (t.kept) {
                EXPECT_EQ(t.kept->parent(), nullptr);
                const std::string name = t.kept->name;
                t.log.clear();
                t.kept.reset();
                EXPECT_EQ(t.log, "~" + name);
            }
            t.act = nullptr;
        }
    }
}

TEST(NodeWalk, OutsideAWalkQueueFreeFreesAtOnce) {
    Tree t;
    EXPECT_TRUE(t.P->queue_free());
    EXPECT_EQ(t.log, "~P~a~b~c~d");
    EXPECT_EQ(shape(*t.root), "R(Q)");
}
