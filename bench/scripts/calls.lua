local function add(a, b) return a + b end
local s = 0
for i = 1, 5000000 do s = add(s, i) % 1000003 end
print(s)
