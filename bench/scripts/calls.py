def add(a, b):
    return a + b
s = 0
for i in range(1, 5000001):
    s = add(s, i) % 1000003
print(s)
