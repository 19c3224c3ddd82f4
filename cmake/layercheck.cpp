// The main of the layer checks: each library is linked whole into a program
// of its own, so that every symbol it uses must come from the layers below.
int main() {
  return 0;
}
