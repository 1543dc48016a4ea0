; One A3 landscape page of the multi-page map: the map view MAP, its frame, the page
; number and the numbers of the neighbouring pages

[TDesktop]
NAME=A3
MinX=0
MinY=0
MaxX=0.42
MaxY=0.297
PenStyle=psClear
BrushColor=16777215
END

[TView]
NAME=MAP
MinX=0.015
MinY=0.02
MaxX=0.405
MaxY=0.277
Scale=0
ReadAfter=True
END

[TDrawRectangle]
NAME=Frame
MinX=0.015
MinY=0.02
MaxX=0.405
MaxY=0.277
PenWidth=0.0005
BrushStyle=bsClear
END

[TText]
NAME=Title
MinX=0.015
MinY=0.281
MaxX=0.3
MaxY=0.293
Text=Ostravsko 1:100 000
FontName=Arial
TextHeight=0.008
FontStyle=1
Charset=238
END

[TText]
NAME=Number
MinX=0.33
MinY=0.281
MaxX=0.405
MaxY=0.293
Text=
FontName=Arial
TextHeight=0.008
FontStyle=1
Charset=238
END

[TText]
NAME=Top
MinX=0.19
MinY=0.279
MaxX=0.23
MaxY=0.2855
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END

[TText]
NAME=Bottom
MinX=0.19
MinY=0.009
MaxX=0.23
MaxY=0.0155
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END

[TText]
NAME=Left
MinX=0.001
MinY=0.145
MaxX=0.014
MaxY=0.1515
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END

[TText]
NAME=Right
MinX=0.406
MinY=0.145
MaxX=0.419
MaxY=0.1515
Text=
FontName=Arial
TextHeight=0.005
FontStyle=0
Charset=238
END
