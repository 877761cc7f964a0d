#FORM TForm1, a.sfm
sub P(byref a as Integer) forward
sub P(byref a as Integer)
  with new TObject()
  end with
end sub
select case x
case 1, 2
  exit function
end select
return 0x1F & "a""b"
